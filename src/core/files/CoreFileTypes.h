#pragma once

struct FileType;

// The program's document file types, built once at start-up before the application object exists
// and never changed afterwards. Before _Initialize every accessor answers nullptr.
namespace CoreFileTypes {

// Builds the three types: the version-2 document, any file, the library document.
void _Initialize();

// "Stackhaven 2 Database" (".skdb"): offered by File > Open only; the loader refuses it.
const FileType* TKDatabase();
// "special/any": any file (picture wells and the folder pop-up menu accept it).
const FileType* EveryFile();
// "Stackhaven Database" (".tk3"): the library document, offered by every save dialog.
const FileType* Stackhaven3Database();

} // namespace CoreFileTypes
