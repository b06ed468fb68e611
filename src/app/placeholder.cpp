namespace vt::app {}
