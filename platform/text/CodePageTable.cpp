/*
 * Maps Windows code page numbers to an iconv charset name and the largest character size in bytes,
 * through a constant table searched linearly. Windows-1252 is the only entry without an iconv
 * name, which sends its conversions to the built-in table. FindCodePage rewrites the pseudo
 * numbers before the search, so the ANSI code page follows whatever SetAnsiCodePage last stored.
 */
#include "platform/text/CodePageTable.h"

#include "platform/text/AnsiCodePage.h"

namespace platform {
namespace {

// maxCharSize decides what SetAnsiCodePage accepts: 932 (2) qualifies, while 51932 (3), 54936 and
// 65001 (4) and 50220 (5) do not.
constexpr CodePageInfo kCodePages[] = {
    {437, "CP437", 1},         {737, "CP737", 1},         {775, "CP775", 1},
    {850, "CP850", 1},         {852, "CP852", 1},         {855, "CP855", 1},
    {857, "CP857", 1},         {858, "CP858", 1},         {860, "CP860", 1},
    {861, "CP861", 1},         {862, "CP862", 1},         {863, "CP863", 1},
    {864, "CP864", 1},         {865, "CP865", 1},         {866, "CP866", 1},
    {869, "CP869", 1},         {874, "CP874", 1},         {932, "CP932", 2},
    {936, "CP936", 2},         {949, "CP949", 2},         {950, "CP950", 2},
    {1250, "CP1250", 1},       {1251, "CP1251", 1},       {CP_WINDOWS_1252, nullptr, 1},
    {1253, "CP1253", 1},       {1254, "CP1254", 1},       {1255, "CP1255", 1},
    {1256, "CP1256", 1},       {1257, "CP1257", 1},       {1258, "CP1258", 1},
    {10000, "MACINTOSH", 1},   {20127, "US-ASCII", 1},    {20866, "KOI8-R", 1},
    {21866, "KOI8-U", 1},      {28591, "ISO-8859-1", 1},  {28592, "ISO-8859-2", 1},
    {28593, "ISO-8859-3", 1},  {28594, "ISO-8859-4", 1},  {28595, "ISO-8859-5", 1},
    {28596, "ISO-8859-6", 1},  {28597, "ISO-8859-7", 1},  {28598, "ISO-8859-8", 1},
    {28599, "ISO-8859-9", 1},  {28603, "ISO-8859-13", 1}, {28605, "ISO-8859-15", 1},
    {50220, "ISO-2022-JP", 5}, {51932, "EUC-JP", 3},      {51936, "EUC-CN", 2},
    {51949, "EUC-KR", 2},      {54936, "GB18030", 4},     {CP_UTF8, "UTF-8", 4},
};

constexpr uint32_t kOemCodePage = 437;

} // namespace

const CodePageInfo* FindCodePage(uint32_t codePage) {
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) {
        codePage = AnsiCodePage();
    } else if (codePage == CP_OEMCP) {
        // Code page 2 is neither rewritten nor listed, so it yields nullptr.
        codePage = kOemCodePage;
    }
    for (const auto& info : kCodePages) {
        if (info.number == codePage) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace platform
