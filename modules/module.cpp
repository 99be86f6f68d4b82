#include "modules/module.h"

#include <dlfcn.h>

#include <system_error>

namespace zeld {

std::filesystem::path module_directory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path installed = std::filesystem::path(ZELD_INSTALLED_MODULE_DIR);
  if (error || !executable.is_absolute()) return installed.lexically_normal();
  const auto beside = (executable.parent_path() / ZELD_MODULE_DIR_FROM_BIN).lexically_normal();
  if (!std::filesystem::is_directory(beside, error) && std::filesystem::is_directory(installed)) {
    return installed.lexically_normal();
  }
  return beside;
}

Module Module::open(std::string_view name) {
  const std::string path = (module_directory() / ("zeld-" + std::string(name) + ".so")).string();
  // RTLD_LOCAL keeps the module's symbols its own: the copies of the core it
  // carries never stand in for the program's. RTLD_LAZY binds each function
  // of the module's libraries at its first call, not all of them at the start.
#ifdef ZELD_KEEP_MODULES_LOADED
  // dlclose leaves it mapped, so that its coverage counters stay valid.
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
#else
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
#endif
  if (handle == nullptr) {
    const char* loader_reason = ::dlerror();
    std::string reason = loader_reason != nullptr ? loader_reason : "unknown reason";
    // The loader's reason starts with the path already, as often as not.
    if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    throw ModuleMissing("cannot load " + path + ": " + reason);
  }
  return Module(handle, path);
}

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

Module::~Module() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* Module::entry(const char* symbol) const {
  ::dlerror();
  void* address = ::dlsym(handle_, symbol);
  if (address == nullptr) throw ModuleMissing(path_ + " has no entry point " + symbol);
  return address;
}

}  // namespace zeld
