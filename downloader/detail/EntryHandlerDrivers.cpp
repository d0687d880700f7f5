#include "downloader/detail/EntryHandler.h"

namespace DOWNLOADER {

// TODO: the direct transfer: one open-ended slice from byte 0 on the transfer
// group, with its progress and speed tasks and the DNS-over-HTTPS retry.
Result EntryHandler::downloadDirect() { return UNKNOWN_ERROR; }

// TODO: the sliced transfer: the file-information request with its retries,
// the resume index or a fresh plan, the slices on the transfer group with the
// periodic progress save, and finishing.
Result EntryHandler::downloadSliced() { return UNKNOWN_ERROR; }

}  // namespace DOWNLOADER
