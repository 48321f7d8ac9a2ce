#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "book/account_book.hpp"
#include "machine/drive.hpp"

namespace tesorivo {

// Where the program keeps its account book.
inline constexpr std::string_view kDataPath = "C:\\QUIRVAL\\QUIRVAL.NLS";

// The most an account file may hold, from any source. A full book (51 records of seven numbers and
// 102 names, each as long as a line of typing) is a few tens of kilobytes; this leaves room for
// names of any length a person types, and stops a file of gigabytes from filling the memory. A
// longer one is not read ("Out of memory", as the PC had no room for it).
inline constexpr std::size_t kMaxAccountFileBytes = 4 * 1024 * 1024;

// Reads the account file at dosPath into the book: the three last indexes, the name entries up to
// them and the records up to the last record; everything else is left as it is. Throws FatalError.
void loadAccountFile(const DriveC& drive, std::string_view dosPath, AccountBook& book);

// Writes the whole book to dosPath. The new copy is written beside the old one and renamed over it,
// so a failed save leaves the old file whole. Throws FatalError.
void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book);

// The file's bytes for a book.
std::string accountFileBytes(const AccountBook& book);

// Reads a file's bytes into the book; `where` names the file in error reports, which add the line.
// The book is changed only when the whole file reads.
void readAccountBytes(std::string_view bytes, AccountBook& book, std::string_view where);

}  // namespace tesorivo
