// The version record a library or program of the suite carries: a ".zynversion" section with
// "Key=Value" lines, which GetFileVersionInfo reads from the file (see version.h).
// ZYN_VERSION_BLOCK("Description", "internal name", "file name", "app" or "dll") defines it in
// one source file of the library or program.
#pragma once

// The suite's version, kept in step with project(VERSION) of the top CMakeLists.txt.
#define ZYN_FILE_VERSION "0.1.0.0"

#define ZYN_VERSION_BLOCK(Description, Internal, File, Type)                             \
    [[gnu::section(".zynversion"), gnu::used]] static const char ZynVersionBlockText[] = \
        "CompanyName=zyn\n"                                                              \
        "FileDescription=" Description "\n"                                              \
        "FileVersion=" ZYN_FILE_VERSION "\n"                                             \
        "InternalName=" Internal "\n"                                                    \
        "LegalCopyright=Copyright (c) 2026 The zyn developers\n"                         \
        "OriginalFilename=" File "\n"                                                    \
        "ProductName=zyn\n"                                                              \
        "ProductVersion=" ZYN_FILE_VERSION "\n"                                          \
        "FileType=" Type "\n"
