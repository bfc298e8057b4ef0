// The back end of a kind of target this build cannot reach yet (shares, FTP sites, CAB and LZH
// archives). Connecting to it succeeds, so that the address is classified like any other; every
// operation is then refused with kNoBackEnd and a text naming the address and what is missing,
// before anything is listed or written.
#pragma once

#include <string>
#include <string_view>

#include "core/target/folder_target.h"

namespace kovalt {

class RefusingTarget final : public FolderTarget {
 public:
  // kind: what the address names; refusal: the text every operation fails with.
  RefusingTarget(std::string address, TargetKind kind, std::string refusal);

  const TargetTraits& Traits() const override { return traits_; }
  const std::string& Address() const override { return address_; }

  TargetResult<std::vector<TargetEntry>> List(std::string_view folder) override;
  TargetResult<TargetEntry> Lookup(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                        const WriteOptions& options) override;
  TargetStatus MakeFolder(std::string_view path) override;
  TargetStatus RemoveFile(std::string_view path) override;
  TargetStatus RemoveFolder(std::string_view path) override;
  TargetStatus SetTime(std::string_view path, TargetTime modified) override;
  TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) override;
  TargetResult<std::string> ReadLink(std::string_view path) override;
  TargetStatus WriteLink(std::string_view path, std::string_view link_text,
                         const WriteOptions& options) override;
  TargetStatus Finish() override;

 private:
  TargetError Refused(std::string_view path) const;

  std::string address_;
  TargetTraits traits_;
  std::string refusal_;
};

}  // namespace kovalt
