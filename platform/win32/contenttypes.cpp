#include "platform/win32/contenttypes.h"

#include <cstring>
#include <mutex>

#include "platform/win32/registry.h"

namespace {

struct TContentType {
    const char* Extension;
    const char* Type;
};

constexpr TContentType CommonTypes[] = {
    // text
    {".txt", "text/plain"},
    {".log", "text/plain"},
    {".ini", "text/plain"},
    {".csv", "text/csv"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".css", "text/css"},
    {".xml", "text/xml"},
    {".rtf", "application/rtf"},
    {".eml", "message/rfc822"},
    {".ics", "text/calendar"},
    {".vcf", "text/vcard"},
    // images
    {".bmp", "image/bmp"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".ico", "image/x-icon"},
    {".svg", "image/svg+xml"},
    {".webp", "image/webp"},
    // sound and video
    {".wav", "audio/wav"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".mid", "audio/midi"},
    {".avi", "video/x-msvideo"},
    {".mpg", "video/mpeg"},
    {".mp4", "video/mp4"},
    // archives
    {".zip", "application/zip"},
    {".gz", "application/gzip"},
    {".tgz", "application/gzip"},
    {".tar", "application/x-tar"},
    {".bz2", "application/x-bzip2"},
    {".xz", "application/x-xz"},
    {".7z", "application/x-7z-compressed"},
    {".rar", "application/vnd.rar"},
    // documents
    {".pdf", "application/pdf"},
    {".ps", "application/postscript"},
    {".doc", "application/msword"},
    {".xls", "application/vnd.ms-excel"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".odt", "application/vnd.oasis.opendocument.text"},
    {".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {".json", "application/json"},
    {".js", "application/javascript"},
    // programs and data
    {".exe", "application/octet-stream"},
    {".bin", "application/octet-stream"},
    {".uue", "text/x-uuencode"},
};

void SeedOne(const TContentType& T) {
    HKEY Key{};
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, T.Extension, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                       nullptr) != ERROR_SUCCESS)
        return;
    DWORD Size = 0;
    if (RegQueryValueEx(Key, "Content type", nullptr, nullptr, nullptr, &Size) != ERROR_SUCCESS)
        RegSetValueEx(Key, "Content type", 0, REG_SZ, reinterpret_cast<const Byte*>(T.Type),
                      static_cast<DWORD>(std::strlen(T.Type) + 1));
    RegCloseKey(Key);
}

}  // namespace

void ZynSeedContentTypes() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        for (const TContentType& T : CommonTypes) SeedOne(T);
    });
}
