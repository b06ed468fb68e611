/*
 * Maps errno values to short Spanish phrases, sharing one phrase where the user would see no
 * difference.
 */
#include "platform/system_error_text.h"

#include <cerrno>

namespace vt::platform {

// The phrases have no capital or final stop because callers append them to a sentence, as
// read_small_file does after "no se pudo abrir x: ".
std::string system_error_text(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "no existe";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case EISDIR:
      return "es una carpeta";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se superó la cuota de disco";
    case EROFS:
      return "el sistema de archivos es de solo lectura";
    case EBUSY:
    case ETXTBSY:
      return "el archivo está en uso";
    case EIO:
      return "error de entrada/salida";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case ELOOP:
      return "hay demasiados enlaces simbólicos encadenados";
    case EMFILE:
    case ENFILE:
      return "demasiados archivos abiertos";
    case EEXIST:
      return "ya existe";
    case EXDEV:
      return "está en otro sistema de archivos";
    case ENOMEM:
      return "memoria insuficiente";
    case EFBIG:
      return "el archivo es demasiado grande";
    default:
      // A number without a case stays visible, so 9999 gives "error del sistema 9999".
      return "error del sistema " + std::to_string(error_number);
  }
}

}  // namespace vt::platform
