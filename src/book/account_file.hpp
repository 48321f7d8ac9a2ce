#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "book/account_book.hpp"
#include "platform/drive.hpp"

namespace tesorivo {

// Reads the account file at dosPath into the book: the three last indexes, the name entries up to
// them and the records up to the last record; everything else is left as it is. Throws FatalError.
void loadAccountFile(const DriveC& drive, std::string_view dosPath, AccountBook& book);

// Writes the whole book to dosPath. The new copy is written beside the old one and renamed over it,
// so a failed save leaves the old file whole. Throws FatalError.
void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book);

// The calls a save makes to the host, replaceable so that a test can fail or fill the disk.
struct SaveCalls {
  long (*write)(int fd, const void* data, std::size_t size);
  int (*sync)(int fd);
  int (*rename)(const char* from, const char* to);
};
const SaveCalls& hostSaveCalls();
void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book,
                     const SaveCalls& calls);

// The file's bytes for a book.
std::string accountFileBytes(const AccountBook& book);

// Reads a file's bytes into the book; `where` names the file in error reports, which add the line.
// The book is changed only when the whole file reads.
void readAccountBytes(std::string_view bytes, AccountBook& book, std::string_view where);

}  // namespace tesorivo
