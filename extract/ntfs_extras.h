#pragma once

class ArchiveReader;
struct SfxOptions;

// The NTFS extras an archive may carry after a file block, in service
// blocks of their own: "ACL", the file's security descriptor, and "STM",
// one alternate data stream. They are applied only where the file system
// keeps them (the Windows NT family); elsewhere they are passed over without
// a word.

// With the reader's current service block, for the file or folder extracted
// last under name (ANSI) and wide (empty or null when the block had no
// Unicode name): restores the descriptor when options.restore_security is
// on, the stream in any case. Other service blocks are ignored.
void apply_ntfs_block(SfxOptions& options, ArchiveReader& reader, const char* name, const char16_t* wide);

// A descriptor that cannot be set is a warning: an error line (id 996, no
// built-in text) and exit code 1; extraction goes on.
void restore_security_data(ArchiveReader& reader, const char* name, const char16_t* wide);

// Writes the stream next to the file and leaves the file's attributes and
// times as they were. A name too long for a path records exit code 3; a
// name that would reach beyond the file, or a stream that cannot be
// created, "Cannot create %s" and exit code 9.
void restore_stream(ArchiveReader& reader, const char* name, const char16_t* wide);

// Once per process: the privileges for setting system ACLs and owners.
void enable_privileges();
