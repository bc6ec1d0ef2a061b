#pragma once
#include <cstdint>

#include "archive/archive_reader.h"
#include "archive/archive_data_path.h"
#include "extract/sfx_options.h"
#include "runtime/name_parts.h"
#include "unpack/lz_decoder.h"

class DiskFile;

// Walks the blocks of the archives an extraction names and extracts their
// files: safe output names, the replace question, folders, decryption, the
// data through the decoder (or copied when stored), the CRC check, times and
// attributes. One driver serves one installation run, so that the decoder's
// window and a solid archive's state carry over from file to file.
class ExtractDriver {
 public:
  ExtractDriver();
  ~ExtractDriver();
  ExtractDriver(const ExtractDriver&) = delete;
  ExtractDriver& operator=(const ExtractDriver&) = delete;

  // Every archive of options.archive_names; exit code 1 when nothing at all
  // was extracted.
  void extract_all(SfxOptions& options);
  void extract_archive(SfxOptions& options, const char* archive_name);

  // Handles the block read last; header_size is what read_header returned.
  // False ends the walk of this archive.
  bool extract_block(SfxOptions& options, ArchiveReader& reader, int64_t header_size);

  int extracted_count = 0;
  bool password_refused = false;

 private:
  void begin_archive(SfxOptions& options, ArchiveReader& reader);
  // The one name of the current file: shown, selected and (made safe)
  // created. False when the file cannot have it: too long for the name
  // buffers (never cut into another name) or nothing safe left of it.
  bool decide_name(const FileBlock& block);
  bool extract_file(SfxOptions& options, ArchiveReader& reader);
  // unix_mode: the folder's mode where it is restored, else 0.
  bool extract_folder(const FileBlock& block, uint32_t unix_mode);
  // The data goes to output, or to memory (a link's target), or nowhere.
  void extract_data(ArchiveReader& reader, const FileBlock& block, DiskFile* output, bool solid_skip,
                    ByteBuffer* memory = nullptr);
  // Makes the link of the current entry with the target its data gave,
  // unless that target may lead outside the destination (exit code 1).
  void make_link(ByteBuffer& target, uint64_t size);
  // Asks before a file of that name is replaced, until the name is free or
  // may be replaced; false when the user keeps the old file (skipped).
  bool free_name(char* name, char16_t* wide, uint32_t dos_time, int64_t size, bool* skipped);
  // Frees the output name for a new file (asking before replacing) and, with
  // output, creates the file. skipped tells that the user kept the old one.
  bool prepare_output(DiskFile* output, char* name, char16_t* wide, uint32_t dos_time, int64_t size,
                      bool* skipped);
  bool next_volume(ArchiveReader& reader);

  ArchiveDataPath io_;
  LzDecoder decoder_;
  char password_[128] = {};
  // The name shown: output_name_ in its narrow form, or the archived name
  // when no output name could be made of it.
  char name_[kNameBufferSize] = {};
  char output_name_[kNameBufferSize] = {};
  char16_t output_wide_[kNameBufferSize] = {};
  bool last_extracted_ = false;
  bool stop_at_next_file_ = false;
};
