#pragma once
#include <windows.h>

// The class and interface ids the module uses, defined here: the system's
// id library keeps them in objects full of other ids, which would all come
// along into the module.
namespace com_ids {

// {xxxxxxxx-0000-0000-C000-000000000046}: the ids of the system's own
// interfaces and classes.
constexpr GUID system_id(unsigned long data1) { return {data1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }

inline constexpr IID kUnknown = system_id(0x00000000);
inline constexpr IID kClassFactory = system_id(0x00000001);
inline constexpr IID kPersistFile = system_id(0x0000010B);
inline constexpr IID kOleObject = system_id(0x00000112);
inline constexpr IID kOleInPlaceObject = system_id(0x00000113);
inline constexpr IID kOleInPlaceFrame = system_id(0x00000116);
inline constexpr IID kOleClientSite = system_id(0x00000118);
inline constexpr IID kOleInPlaceSite = system_id(0x00000119);
inline constexpr IID kDispatch = system_id(0x00020400);
inline constexpr IID kShellLinkA = system_id(0x000214EE);
inline constexpr CLSID kShellLinkClass = system_id(0x00021401);
inline constexpr IID kPersistStreamInit = {
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2F, 0x49, 0xFB}};
inline constexpr IID kWebBrowser2 = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
inline constexpr CLSID kHtmlDocumentClass = {
    0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

}  // namespace com_ids
