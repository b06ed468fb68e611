#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/system_error_text.h"

namespace vt::platform {
namespace {

// The process's umask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

mode_t mode_for(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return 0666 & ~current_umask();
}

void split_path(const std::string& target, std::string& folder, std::string& name) {
  size_t slash = target.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = target;
  } else {
    folder = slash == 0 ? "/" : target.substr(0, slash);
    name = target.substr(slash + 1);
  }
}

// Makes the rename itself durable. Failing here changes nothing the user can
// see: the new file is already in place.
void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Error write_error(const std::string& target, int error_number) {
  return make_error("no se pudo escribir " + target + ": " + system_error_text(error_number));
}

}  // namespace

int FileOperations::make_temporary(std::string& pattern) {
  return ::mkostemp(pattern.data(), O_CLOEXEC);
}
int FileOperations::open_for_sync(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
int FileOperations::sync(int fd) {
  return ::fsync(fd);
}
int FileOperations::close(int fd) {
  return ::close(fd);
}
int FileOperations::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
int FileOperations::remove(const std::string& path) {
  return ::unlink(path.c_str());
}

Status write_file_atomically(const std::string& target,
                             const std::function<Status(const std::string& temp_path)>& produce,
                             FileOperations& ops) {
  std::string folder, name;
  split_path(target, folder, name);
  if (name.empty()) return write_error(target, EISDIR);
  std::string temp = folder + "/." + name + ".XXXXXX";
  int fd = ops.make_temporary(temp);
  if (fd < 0) {
    return make_error("no se pudo crear un archivo temporal en la carpeta " + folder + ": " +
                      system_error_text(errno));
  }
  ::fchmod(fd, mode_for(target));
  auto give_up = [&](Error error) {
    ops.remove(temp);
    return error;
  };
  if (ops.close(fd) != 0) return give_up(write_error(target, errno));

  Status produced = produce(temp);
  if (!produced) return give_up(produced.error());

  fd = ops.open_for_sync(temp);
  if (fd < 0) return give_up(write_error(target, errno));
  if (ops.sync(fd) != 0) {
    const int error_number = errno;
    ops.close(fd);
    return give_up(write_error(target, error_number));
  }
  if (ops.close(fd) != 0) return give_up(write_error(target, errno));
  if (ops.rename(temp, target) != 0) {
    return give_up(make_error("no se pudo reemplazar " + target + ": " + system_error_text(errno)));
  }
  sync_folder(folder);
  return Ok{};
}

Status write_file_atomically(const std::string& target,
                             const std::function<Status(const std::string& temp_path)>& produce) {
  FileOperations system;
  return write_file_atomically(target, produce, system);
}

Status write_text_file_atomically(const std::string& target, std::string_view content) {
  return write_file_atomically(target, [&](const std::string& temp) -> Status {
    int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return write_error(target, errno);
    while (!content.empty()) {
      ssize_t n = ::write(fd, content.data(), content.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error_number = n < 0 ? errno : EIO;
        ::close(fd);
        return write_error(target, error_number);
      }
      content.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0) return write_error(target, errno);
    return Ok{};
  });
}

}  // namespace vt::platform
