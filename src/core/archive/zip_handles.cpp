#include "core/archive/zip_handles.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace kovalt {

bool UnzipHandle::Open(const std::string& path) {
  Close();
  handle_ = ::unzOpen64(path.c_str());
  return handle_ != nullptr;
}

bool UnzipHandle::OpenWith(const std::string& name, void* file_functions) {
  Close();
  handle_ = ::unzOpen2_64(name.c_str(), static_cast<zlib_filefunc64_def*>(file_functions));
  return handle_ != nullptr;
}

void UnzipHandle::Close() {
  if (handle_ != nullptr) ::unzClose(std::exchange(handle_, nullptr));
}

ZipHandle::~ZipHandle() {
  if (handle_ != nullptr) ::zipClose(handle_, nullptr);
}

ZipHandle& ZipHandle::operator=(ZipHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::zipClose(handle_, nullptr);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool ZipHandle::Create(const std::string& path) {
  if (handle_ != nullptr) ::zipClose(std::exchange(handle_, nullptr), nullptr);
  handle_ = ::zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  return handle_ != nullptr;
}

bool ZipHandle::Close() {
  if (handle_ == nullptr) return true;
  return ::zipClose(std::exchange(handle_, nullptr), nullptr) == ZIP_OK;
}

}  // namespace kovalt
