#pragma once
// Makes every file write beyond Bytes fail with EFBIG while the object lives,
// which is how a full disk looks to the writer, without needing a small file
// system. SIGXFSZ is ignored meanwhile so the write fails instead of killing
// the process.
#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace test {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &FOld) != 0) throw std::runtime_error("getrlimit failed");
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = SIG_DFL;
};

}  // namespace test
