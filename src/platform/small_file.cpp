#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.h"

namespace vt::platform {
namespace {

std::string size_text(size_t bytes) {
  constexpr size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<std::string> read_small_file(const std::string& path, size_t max_bytes) {
  // Non-blocking, so that opening a pipe does not wait for a writer.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    return make_error("no se pudo abrir " + path + ": " + system_error_text(errno));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    return make_error("no se pudo abrir " + path + ": " + system_error_text(errno));
  }
  if (S_ISDIR(info.st_mode)) return make_error("no se pudo abrir " + path + ": es una carpeta");
  if (!S_ISREG(info.st_mode)) {
    return make_error("no se pudo abrir " + path + ": no es un archivo normal");
  }
  const std::string too_big = "el archivo " + path + " ocupa más de " + size_text(max_bytes);
  if (static_cast<uint64_t>(info.st_size) > max_bytes) return make_error(too_big);

  // The file may grow after fstat: read one byte beyond the limit to notice.
  std::string bytes(max_bytes + 1, '\0');
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error("no se pudo leer " + path + ": " + system_error_text(errno));
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled > max_bytes) return make_error(too_big);
  bytes.resize(filled);
  return bytes;
}

}  // namespace vt::platform
