#pragma once

class ArchiveReader;
struct SfxOptions;

// Places where the extraction hands over to parts that plug in later. With a
// hook left null the extraction does without: the NTFS extras after a file
// are passed over, and no 8.3 short name is ever freed. (The volume switch
// is the archive layer's hook.)
struct ExtractHooks {
  // A service block after the file or folder extracted last (security data,
  // streams), with that output's names.
  void (*service_block)(SfxOptions& options, ArchiveReader& reader, const char* output_name,
                        const char16_t* output_wide) = nullptr;
  // Renames a file whose 8.3 short name blocks name out of the way and
  // back; true when it did.
  bool (*free_short_name)(const char* name, const char16_t* wide) = nullptr;
};

ExtractHooks& extract_hooks();
