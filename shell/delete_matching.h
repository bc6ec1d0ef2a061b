#pragma once

// Delete: removes the files and folders that match mask in the current
// folder, the destination. The mask comes from the archive and must stay
// inside the destination: an absolute mask, one with a drive, a colon or a
// ".." part, or one whose folders are not plain folders of the destination
// (a link among them) deletes nothing. A file that cannot be deleted is
// renamed to "name.<n>.tmp" and, on Windows NT, deleted at the next start.
// Through a wildcard mask no folder is removed while the destination is a
// drive's root: the first folder met ends the deleting.
void delete_matching(const char* mask);

// Whether delete_matching takes mask: relative, without a drive, colon or a
// part of two or more dots, every folder of it a folder (not a link) in the
// current folder.
bool is_deletable_mask(const char* mask);

// Whether folder counts as a root, where no folder is removed through a
// wildcard: shorter than four characters, or not longer than its drive or
// share root ("C:\\", "\\\\server\\share\\").
bool is_root_folder(const char* folder);
