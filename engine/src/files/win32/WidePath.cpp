/*
 * Converts between UTF-8 and UTF-16 and brings paths into the long form the Windows calls receive.
 * LongPath widens the text, resolves it to an absolute path and then adds the prefix; InFolder
 * appends a leaf to such a result. Failures show as empty strings.
 */
#include "files/win32/WidePath.h"

#include <windows.h>

namespace varnoke::sys {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, the second fills; with an explicit size no terminating null is
    // counted.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    }
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    }
    return utf8;
}

std::wstring LongPath(const std::string& path) {
    std::wstring wide = Wide(path);
    if (wide.empty()) {
        return {};
    }
    if (wide.starts_with(L"\\\\?\\")) {
        return wide; // already in the long form, taken as it is
    }
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Called without a buffer, it returns the length including the null: 7 for "C:\gis". The
    // second call returns 6, so a result not below the buffer size means the path grew in between.
    DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring full(length, L'\0');
    length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        return {};
    }
    full.resize(length);
    if (full.starts_with(L"\\\\.\\")) {
        return full; // a device
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::wstring InFolder(const std::wstring& folder, const std::string& leaf) {
    // A drive root such as "\\?\C:\" already ends in a backslash, and Windows does not tidy a
    // doubled one in this form.
    if (!folder.empty() && folder.back() == L'\\') {
        return folder + Wide(leaf);
    }
    return folder + L"\\" + Wide(leaf);
}

} // namespace varnoke::sys
