// Operations whose subsystems are still being built.
#include "app/retention_fidelity_app.h"

namespace vt::app {
void RetentionFidelityApp::create_upload_section(const std::string&) {}
void RetentionFidelityApp::create_analysis_section(const std::string&) {}
}  // namespace vt::app
