#pragma once

// String-table ids of the messages the module writes. Ids without a built-in
// text (those marked) show nothing unless a message catalogue supplies one;
// their exit codes are still recorded. Every error that ends the run has one.
enum MessageId : int {
  kMsgSelectFolder = 100,
  kMsgExtracting = 101,
  kMsgSkipping = 102,
  kMsgUnexpectedEnd = 103,
  kMsgHeaderCorrupt = 104,
  kMsgOutOfMemory = 107,
  kMsgUnknownMethod = 108,
  kMsgCannotOpen = 109,
  kMsgCannotCreate = 110,
  kMsgCannotCreateFolder = 111,
  kMsgEncryptedCrcFailed = 112,
  kMsgCrcFailed = 113,
  kMsgPackedCrcFailed = 114,
  kMsgWrongPassword = 115,
  kMsgWriteError = 116,
  kMsgReadError = 117,
  kMsgCloseError = 118,
  kMsgVolumeAbsent = 119,
  kMsgUnknownFormat = 120,
  kMsgExtractingFrom = 121,
  kMsgNextVolume = 123,  // title of the volume prompt's file dialog
  kMsgArchiveHeaderCorrupt = 124,
  kMsgClose = 125,
  kMsgErrorCaption = 126,
  kMsgErrorsEncountered = 127,
  kMsgBytes = 128,       // after a size in the replace prompt
  kMsgModifiedOn = 129,  // before a date in the replace prompt
  kMsgFolderNotAccessible = 130,
  kMsgFilesNotCreated = 131,
  kMsgFilesCorrupt = 132,
  kMsgAllFiles = 133,           // the catch-all filter of the volume prompt's file dialog
  kMsgInstructionsFirst = 150,  // 150 to 155: the instructions shown without a script
  kMsgInstructionsLast = 155,
  // The terminal front end.
  kMsgInstalledFiles = 160,  // "Installed %s files into %s"
  kMsgAcceptLicense = 161,
  kMsgDestinationPrompt = 162,
  kMsgPasswordPrompt = 163,
  kMsgReplacePrompt = 164,
  kMsgNewNamePrompt = 165,
  kMsgVolumePrompt = 166,
  kMsgRetryPrompt = 167,
  kMsgYesNoPrompt = 168,
  kMsgLicenseNotAccepted = 169,
  kMsgUnsafeLink = 171,
  kMsgStartupEntrySkipped = 176,  // "Skipping the startup entry %s: --noexec ..."
  // The room an installation needs: its space line before Install, and the
  // refusal when the destination's file system has too little.
  kMsgSpaceNeeded = 180,  // "Space needed: %s, free: %s"
  kMsgNotEnoughSpace = 181,
  // The Linux installer's last line when it was cancelled, or checked.
  kMsgCancelledLicense = 190,
  kMsgCancelledInterrupted = 191,
  kMsgCancelled = 192,
  kMsgCheckedOk = 193,           // "Checked %s files (%s bytes): OK"
  kMsgSetupProgramFailed = 194,  // "The setup program %s ended with exit code %s"
  kMsgPasswordMayBeWrong = 195,  // the summary when only encrypted files failed
  kMsgSeekError = 516,
  kMsgNothingExtracted = 835,
  kMsgCommentCrcFailed = 1135,  // no built-in text
};
