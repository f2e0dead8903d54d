/*
 * Exercises the connector's synchronous reads, writes and state methods, through both IDispatch
 * and the dual interface. ConnectorSyncIOTest opens the control on temporary files, a
 * pseudo-terminal or the built-in test device. It checks byte counts, NUL escaping, code-page
 * conversion and the trace line each failure writes. ConnectorStatesTest uses CConnectorTestAccess
 * to open the control on a CRecordingDevice, so a test can script the device's answers and inspect
 * what the control handed it. The helpers call by DISPID, as a host does, and a per-fixture
 * counter gives every opened file its own name in one temporary folder.
 */
#include "connector/control/Connector.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/io/COMIO.h"
#include "connector/io/NULLIO.h"
#include "connector/trace/IoTrace.h"
#include "connector/trace/TraceLog.h"
#include "tests/connector/control/ConnectorTestAccess.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/io/FakePortOps.h"
#include "tests/connector/listen/StateArrayTestSupport.h"
#include "tests/connector/trace/TraceLogFixture.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace control_test;

// Values put into IOType: 2 opens a file and 3 a serial line, as OpenFile and the serial tests use
// them.
constexpr LONG kIOTypeFile = 2;
constexpr LONG kIOTypeSerial = 3;
// HRESULTs the control is expected to return, named by the situation the tests below produce them
// in; results are compared exactly.
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80070015);
constexpr HRESULT kWrongType = static_cast<HRESULT>(0x8007070C);
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001);

ComVariant Long(LONG value) {
    return ComVariant::FromLong(value);
}

// Copies the BSTR by its stored length so embedded NULs survive. A result that is not a BSTR fails
// the expectation and yields an empty text.
std::u16string BstrText(const VARIANT& value) {
    EXPECT_EQ(value.vt, VT_BSTR);
    return value.vt == VT_BSTR ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : u"";
}

class ConnectorSyncIOTest : public TraceLogFixture {
protected:
    IDispatch& Control() { return *control.Get(); }

    // Read by DISPID: the result, and the text in `text`.
    HRESULT Read(LONG count, LONG timeout, std::u16string* text = nullptr) {
        ComVariant result;
        // Read takes the byte count, then the time-out.
        const HRESULT hr =
            Call(Control(), VarnexDispId::Read, DISPATCH_METHOD, {Long(count), Long(timeout)}, &result);
        // A failed call leaves no BSTR in the result, so a marker text is returned instead of
        // reading it.
        if (text != nullptr) {
            *text = SUCCEEDED(hr) ? BstrText(result) : u"(failed)";
        }
        return hr;
    }
    // Write by DISPID: the result, and the count in `written`.
    HRESULT Write(std::u16string_view text, LONG count = -1, LONG* written = nullptr) {
        ComVariant result;
        // Arguments are count, time-out and text; the time-out is fixed at 1000. A count of -1
        // writes the whole text.
        const HRESULT hr = Call(Control(), VarnexDispId::Write, DISPATCH_METHOD,
                                {Long(count), Long(1000), Text(text)}, &result);
        // -99 marks a result with no VT_I4, which is what a failed call by DISPID gives.
        if (written != nullptr) {
            *written = result.vt == VT_I4 ? result.lVal : -99;
        }
        return hr;
    }
    // Also expects the call to succeed; lVal is read without checking the variant type.
    LONG BytesRead() {
        ComVariant result;
        EXPECT_EQ(Call(Control(), VarnexDispId::GetNoOfBytesRead, DISPATCH_METHOD, {}, &result), S_OK);
        return result.lVal;
    }
    // Turns escaping on or off. With it on, reads turn NUL into backslash-zero and writes undo
    // that escape.
    void Escaping(bool on) {
        EXPECT_EQ(Call(Control(), VarnexDispId::EscapeZeroBytes, DISPATCH_METHOD, {ComVariant::FromBool(on)}),
                  S_OK);
    }
    // Sets the code page for converting between text and bytes in both directions; 0 selects the
    // ANSI code page.
    void CodePage(LONG codePage) {
        EXPECT_EQ(Call(Control(), VarnexDispId::UseCodePage, DISPATCH_METHOD, {Long(codePage)}), S_OK);
    }

    // Open as a host does: IOType and Device put by DISPID, then Open (after closing what a
    // table case before it opened).
    HRESULT OpenDevice(LONG ioType, const std::string& device) {
        // Closing first lets a table case reopen on a new file. The expectation shows that Close
        // also returns S_OK when nothing is open.
        EXPECT_EQ(Call(Control(), VarnexDispId::Close, DISPATCH_METHOD, {}), S_OK);
        EXPECT_EQ(Put(Control(), VarnexDispId::IOType, Long(ioType)), S_OK);
        const std::u16string name(device.begin(), device.end());
        EXPECT_EQ(Put(Control(), VarnexDispId::Device, Text(name)), S_OK);
        return Call(Control(), VarnexDispId::Open, DISPATCH_METHOD, {});
    }

    // The control on a file of the given content; its path in `path`.
    void OpenFile(const std::string& content, std::string* path = nullptr) {
        // The incremented counter gives every open in a test a new file, so no case sees bytes an
        // earlier case wrote.
        const std::string file = (folder.Path() / ("device" + std::to_string(++files) + ".dat")).string();
        // The temporary stream is flushed and closed at the end of this statement, so the content
        // is on disk before Open runs.
        std::ofstream(file, std::ios::binary) << content;
        ASSERT_EQ(OpenDevice(kIOTypeFile, file), S_OK);
        if (path != nullptr) {
            *path = file;
        }
    }
    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // A trace line matches only when tag, text and code all match. The code is compared together
    // with its parentheses and the trailing colon and space, and the expected hex digits are lower
    // case.
    bool Traced(const std::string& tag, const std::string& text, const std::string& code) {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return TagOf(line) == tag && TextOf(line) == text && CodeOf(line) == "(" + code + "): ";
        });
    }

    ComPtr<CConnector> control = CConnector::Create();
    testing_support::ScopedTempDir folder;
    int files = 0;
};

// On a closed control, every I/O and state method returns kNotOpen and writes an Error trace
// naming itself. Trace level 1 makes those lines appear.
TEST_F(ConnectorSyncIOTest, EveryMethodNeedsAnOpenControl) {
    SetTraceLevel(1);
    // A well-formed state array, so the only reason for failure is the closed device.
    ComVariant states = MakeStateArray(VT_I4, {1100, 1101});
    struct Case {
        DISPID dispid;
        std::vector<ComVariant> arguments;
        const char* trace;
    };
    const Case cases[] = {
        {VarnexDispId::Read, {Long(10), Long(100)}, "CConnector::Read -- Device not open!"},
        {VarnexDispId::Write, {Long(-1), Long(100), Text(u"x")}, "CConnector::Write -- Device not open!"},
        {VarnexDispId::GetStates, {}, "CConnector::GetStates -- Device not open!"},
        {VarnexDispId::GetStateFromArray,
         {Long(0), states},
         "CConnector::GetStateFromArray -- Device not open!"},
        {VarnexDispId::GetStateArraySize, {states}, "CConnector::GetStateArraySize -- Device not open!"},
        {VarnexDispId::SetStates, {states}, "CConnector::SetStates -- Device not open!"},
        {VarnexDispId::SetSingleState, {Long(1202)}, "CConnector::SetSingleState -- Device not open!"},
        {VarnexDispId::ClearBuffer, {}, "CConnector::ClearBuffer -- Device not open!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(Control(), c.dispid, DISPATCH_METHOD, c.arguments), kNotOpen) << c.trace;
        EXPECT_TRUE(Traced("Error   ", c.trace, "80070015")) << c.trace;
    }
    // No read took place, so the count stays at its initial -1.
    EXPECT_EQ(BytesRead(), -1);
    // Write reports -1 written on every failure.
    LONG written = 0;
    // Even with a null text, the not-open check decides the result, and written is set to -1.
    EXPECT_EQ(control->Write(-1, 100, nullptr, &written), kNotOpen);
    EXPECT_EQ(written, -1);
}

// The test device hands out a fixed sentence. Each read starts at its beginning: 10 bytes give the
// first ten characters, and asking for 100 gives all 45 bytes including a trailing NUL. With
// escaping on, that NUL becomes two characters, but the count stays at 45 device bytes.
TEST_F(ConnectorSyncIOTest, TestDeviceReadsTheSentenceWithOrWithoutItsNulEscaped) {
    CConnectorTestAccess::OpenWith(*control.Get(), std::make_unique<CNULLIO>());
    std::u16string text;
    EXPECT_EQ(Read(10, 100, &text), S_OK);
    EXPECT_EQ(text, u"The quick ");
    EXPECT_EQ(BytesRead(), 10);

    EXPECT_EQ(Read(100, 100, &text), S_OK);
    EXPECT_EQ(text, std::u16string(u"The quick brown fox jumps over the lazy dog.\0", 45));
    EXPECT_EQ(BytesRead(), 45);
    Escaping(true);
    EXPECT_EQ(Read(100, 100, &text), S_OK);
    EXPECT_EQ(text, u"The quick brown fox jumps over the lazy dog.\\0");
    EXPECT_EQ(BytesRead(), 45);
}

// The file holds the five bytes twice, so the second read, with escaping off, gets the same bytes
// raw. Escaping turns the NUL into backslash-zero and leaves the existing backslash single.
TEST_F(ConnectorSyncIOTest, ReadEscapesNulButLeavesBackslashes) {
    const std::string bytes("A\0\\BC", 5);
    OpenFile(bytes + bytes);
    std::u16string text;
    Escaping(true);
    EXPECT_EQ(Read(5, 100, &text), S_OK);
    EXPECT_EQ(text, u"A\\0\\BC");
    EXPECT_EQ(BytesRead(), 5);
    Escaping(false);
    EXPECT_EQ(Read(5, 100, &text), S_OK);
    EXPECT_EQ(text, std::u16string(u"A\0\\BC", 5));
    EXPECT_EQ(BytesRead(), 5);
}

// An empty file gives S_OK, an empty text and a count of 0. Counts of 0 and -1 are refused with
// E_INVALIDARG and reset the count to -1.
TEST_F(ConnectorSyncIOTest, ReadOfNothingIsAnEmptyTextAndAReadOfLessThanOneByteIsRefused) {
    OpenFile("");
    std::u16string text;
    EXPECT_EQ(Read(10, 100, &text), S_OK);
    EXPECT_EQ(text, u"");
    EXPECT_EQ(BytesRead(), 0);

    std::string path;
    OpenFile("data", &path);
    for (LONG count : {0, -1}) {
        EXPECT_EQ(Read(count, 100), E_INVALIDARG) << count;
        EXPECT_EQ(BytesRead(), -1);
    }
    // The device was not asked: nothing of the file was taken.
    EXPECT_EQ(Read(10, 100, &text), S_OK);
    EXPECT_EQ(text, u"data");
}

// 0x7FFFFFFF is the largest LONG. One read returns the whole 300000-byte file, and a second read
// at the end of the file gives an empty text.
TEST_F(ConnectorSyncIOTest, ReadOfTheLargestCountGivesTheWholeFile) {
    std::string content(300000, '\0');
    for (size_t index = 0; index < content.size(); ++index) {
        // Letters cycle through the alphabet, so bytes out of order or lost at a chunk boundary
        // change the text.
        content[index] = static_cast<char>('a' + index % 26);
    }
    OpenFile(content);
    std::u16string text;
    EXPECT_EQ(Read(0x7FFFFFFF, 100, &text), S_OK);
    EXPECT_EQ(text, std::u16string(content.begin(), content.end()));
    EXPECT_EQ(BytesRead(), 300000);
    EXPECT_EQ(Read(0x7FFFFFFF, 100, &text), S_OK);
    EXPECT_EQ(text, u"");
}

// With escaping, backslash-zero becomes a NUL and a double backslash becomes one. Any other
// backslash, including a trailing one, is sent as is; without escaping the text is sent verbatim.
// A count of -1 or one above the length sends everything, 2 sends two bytes and 0 sends none.
// written always equals the bytes sent.
TEST_F(ConnectorSyncIOTest, WriteSendsTheTextWithTheEscapesUndone) {
    struct Case {
        std::u16string text;
        bool escaping;
        LONG count;
        std::string sent;
    };
    const Case cases[] = {
        {u"A\\0B", true, -1, std::string("A\0B", 3)},
        {u"A\\0B", false, -1, "A\\0B"},
        {u"A\\\\B", true, -1, "A\\B"},
        {u"A\\x", true, -1, "A\\x"},
        {u"AB\\", true, -1, "AB\\"},
        {std::u16string(u"A\0B", 3), true, -1, std::string("A\0B", 3)}, // a raw NUL passes through
        {u"ABCD", false, 2, "AB"},
        {u"ABCD", false, 4, "ABCD"},
        {u"ABCD", false, 100, "ABCD"},
        {u"ABCD", false, 0, ""},
        {u"", false, -1, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        // A new empty file per case, so Contents shows only this case's bytes.
        OpenFile("", &path);
        Escaping(c.escaping);
        LONG written = -99;
        EXPECT_EQ(Write(c.text, c.count, &written), S_OK);
        EXPECT_EQ(written, static_cast<LONG>(c.sent.size()));
        EXPECT_EQ(Contents(path), c.sent);
    }
}

TEST_F(ConnectorSyncIOTest, TextCrossesInTheControlsCodePage) {
    std::string path;
    OpenFile("", &path);
    LONG written = 0;
    // In code page 65001 (UTF-8) the one character becomes two bytes, written reports 2, and
    // reading back gives the one character again.
    CodePage(65001);
    EXPECT_EQ(Write(u"\u00E4", -1, &written), S_OK);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(Contents(path), "\xC3\xA4");
    std::u16string text;
    EXPECT_EQ(Read(10, 100, &text), S_OK);
    EXPECT_EQ(text, u"\u00E4");
    EXPECT_EQ(BytesRead(), 2);

    CodePage(0); // the ANSI code page, Windows-1252 here
    // Each of the two characters becomes one byte in this code page. The bytes are appended after
    // the first write, and the read continues after the two bytes already read.
    EXPECT_EQ(Write(u"\u00E4\u20AC", -1, &written), S_OK);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(Contents(path), "\xC3\xA4\xE4\x80");
    EXPECT_EQ(Read(10, 100, &text), S_OK);
    EXPECT_EQ(text, u"\u00E4\u20AC");

    // A code page that does not exist fails the conversion both ways.
    CodePage(12345);
    EXPECT_EQ(Write(u"x"), E_INVALIDARG);
    // (A failed call by DISPID hands back no out value; the dual interface shows the count.)
    EXPECT_EQ(control->Write(-1, 100, ComBstr(u"x").Get(), &written), E_INVALIDARG);
    EXPECT_EQ(written, -1);
    // The failed conversions wrote nothing to the file.
    EXPECT_EQ(Contents(path), "\xC3\xA4\xE4\x80");
    // One appended byte is taken from the device, so the count is 1, but converting it to text
    // fails.
    std::ofstream(path, std::ios::binary | std::ios::app) << "y";
    EXPECT_EQ(Read(10, 100, &text), E_INVALIDARG);
    EXPECT_EQ(BytesRead(), 1);
    std::ofstream(path, std::ios::binary | std::ios::app) << "z";
    // The out BSTR holds a string beforehand. The failed read sets it to null without freeing it,
    // so the test keeps its own pointer and frees it.
    BSTR failed = SysAllocString(u"not yet written");
    BSTR before = failed;
    EXPECT_EQ(control->Read(10, 100, &failed), E_INVALIDARG);
    EXPECT_EQ(failed, nullptr); // the empty text, nothing for the caller to free
    SysFreeString(before);
}

TEST_F(ConnectorSyncIOTest, SerialLineReadsAndWritesWithItsTimeOuts) {
    CPseudoTerminal line;
    ASSERT_FALSE(line.SlavePath().empty());
    // Opens the slave side, while the test drives the master side through Send and Receive.
    ASSERT_EQ(OpenDevice(kIOTypeSerial, line.SlavePath()), S_OK);
    LONG written = 0;
    EXPECT_EQ(Write(u"Hello", -1, &written), S_OK);
    EXPECT_EQ(written, 5);
    EXPECT_EQ(line.Receive(5), "Hello");

    line.Send("World");
    std::u16string text;
    // A 5000 time-out leaves room for the bytes to arrive; the read ends as soon as all five are
    // in.
    EXPECT_EQ(Read(5, 5000, &text), S_OK);
    EXPECT_EQ(text, u"World");
    // Fewer bytes than asked for within the time-out: those that came.
    line.Send("ab");
    EXPECT_EQ(Read(5, 200, &text), S_OK);
    EXPECT_EQ(text, u"ab");
    EXPECT_EQ(BytesRead(), 2);
    // Nothing within the time-out: an empty text, not a failure.
    EXPECT_EQ(Read(5, 50, &text), S_OK);
    EXPECT_EQ(text, u"");
    EXPECT_EQ(BytesRead(), 0);
}

// On a pseudo-terminal, SetStates and SetSingleState succeed for the break codes, and GetStates
// returns an array of size 0. Codes that need modem lines fail in the device with
// kInvalidFunction. Unknown code 4711 fails with E_INVALIDARG, and each failure is traced as
// m_Dev.SetState.
TEST_F(ConnectorSyncIOTest, SerialLineStatesAndInputBuffer) {
    SetTraceLevel(1);
    CPseudoTerminal line;
    ASSERT_EQ(OpenDevice(kIOTypeSerial, line.SlavePath()), S_OK);
    // Break on and off works on a pseudo-terminal; it has no modem lines to report or set.
    EXPECT_EQ(
        Call(Control(), VarnexDispId::SetStates, DISPATCH_METHOD, {MakeStateArray(VT_I4, {1207, 1206})}),
        S_OK);
    EXPECT_EQ(Call(Control(), VarnexDispId::SetSingleState, DISPATCH_METHOD, {Long(1206)}), S_OK);
    ComVariant states;
    EXPECT_EQ(Call(Control(), VarnexDispId::GetStates, DISPATCH_METHOD, {}, &states), S_OK);
    EXPECT_EQ(states.vt, VT_ARRAY | VT_I4);
    LONG size = -1;
    EXPECT_EQ(control->GetStateArraySize(states, &size), S_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(
        Call(Control(), VarnexDispId::SetStates, DISPATCH_METHOD, {MakeStateArray(VT_I4, {1202, 1203})}),
        kInvalidFunction);
    EXPECT_TRUE(Traced("Error   ", "CConnector::SetStates -- m_Dev.SetState!", "80070001"));
    EXPECT_EQ(Call(Control(), VarnexDispId::SetSingleState, DISPATCH_METHOD, {Long(4711)}), E_INVALIDARG);
    EXPECT_TRUE(Traced("Error   ", "CConnector::SetSingleState -- m_Dev.SetState!", "80070057"));

    // What was received and not read is dropped.
    line.Send("junk");
    // Waiting until all four bytes are queued ensures ClearBuffer has something to drop; otherwise
    // they could arrive after the clear and be read.
    ASSERT_TRUE(line.WaitUntilQueued(4));
    EXPECT_EQ(Call(Control(), VarnexDispId::ClearBuffer, DISPATCH_METHOD, {}), S_OK);
    std::u16string text;
    EXPECT_EQ(Read(4, 50, &text), S_OK);
    EXPECT_EQ(text, u"");
}

// A device whose answers the test sets: the failures real devices give only in conditions a test
// cannot bring about on demand (a time-out after some bytes, a peer that closes while written to),
// and a record of the codes and bytes it was handed.
class CRecordingDevice : public CBaseIO {
public:
    // Opening and closing always succeed, so the control treats this device as open.
    HRESULT Open(const char*, int32_t, const char*) override { return S_OK; }
    HRESULT Close(int32_t) override { return S_OK; }
    // Records the largest count asked for and hands out at most what input holds, removing it, so
    // the next read continues where this one stopped. readResult is returned even when bytes were
    // copied.
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t) override {
        largestRead = std::max(largestRead, count);
        count = std::min(count, static_cast<int32_t>(input.size()));
        std::copy_n(input.begin(), count, buffer);
        input.erase(0, static_cast<size_t>(count));
        return readResult;
    }
    // Takes at most accepts bytes and reports that count, which is how a partial write is
    // simulated.
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t) override {
        count = std::min(count, accepts);
        output.append(bytes, bytes + count);
        return writeResult;
    }
    HRESULT WaitForData(int32_t, platform::Event*, bool&, uint32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT TranslateState(uint32_t, uint32_t*, int32_t*) override { return E_NOTIMPL; }
    // Records how many codes the control made room for, then copies up to that many from states.
    HRESULT GetState(uint32_t* codes, int32_t* count) override {
        askedFor = *count;
        *count = std::min(*count, static_cast<int32_t>(states.size()));
        std::copy_n(states.begin(), *count, codes);
        return stateResult;
    }
    // Appends the codes in the order given, so a test sees the sequence across calls until it
    // clears set.
    HRESULT SetState(const uint32_t* codes, int32_t count) override {
        set.insert(set.end(), codes, codes + count);
        return stateResult;
    }
    HRESULT ClearRXBuffer() override { return S_OK; }

    std::string input;
    HRESULT readResult = S_OK;
    // 1 << 20 by default, more than any write in these tests, so writes are whole unless a test
    // lowers it.
    int32_t accepts = 1 << 20;
    HRESULT writeResult = S_OK;
    std::vector<uint32_t> states;
    HRESULT stateResult = S_OK;
    // Seen by the device.
    std::string output;
    int32_t askedFor = 0;
    int32_t largestRead = 0;
    std::vector<uint32_t> set;
};

class ConnectorStatesTest : public ConnectorSyncIOTest {
protected:
    // The base SetUp runs first so its trace and folder setup precede opening. The fixture keeps a
    // raw pointer to the device after moving ownership into the control.
    void SetUp() override {
        ConnectorSyncIOTest::SetUp();
        auto owned = std::make_unique<CRecordingDevice>();
        device = owned.get();
        CConnectorTestAccess::OpenWith(*control.Get(), std::move(owned));
    }
    CRecordingDevice* device = nullptr;
};

TEST_F(ConnectorStatesTest, GetStatesGivesTheDevicesCodesAsAZeroBasedArray) {
    device->states = {1100, 1103};
    ComVariant states;
    ASSERT_EQ(Call(Control(), VarnexDispId::GetStates, DISPATCH_METHOD, {}, &states), S_OK);
    // The control offers room for eight codes and the device fills two, so the array has size 2.
    EXPECT_EQ(device->askedFor, 8);
    ASSERT_EQ(states.vt, VT_ARRAY | VT_I4);
    ComVariant size;
    EXPECT_EQ(Call(Control(), VarnexDispId::GetStateArraySize, DISPATCH_METHOD, {states}, &size), S_OK);
    EXPECT_EQ(size.lVal, 2);
    for (LONG index : {0, 1}) {
        ComVariant code;
        EXPECT_EQ(
            Call(Control(), VarnexDispId::GetStateFromArray, DISPATCH_METHOD, {Long(index), states}, &code),
            S_OK);
        EXPECT_EQ(code.lVal, static_cast<LONG>(device->states[static_cast<size_t>(index)]));
    }

    SetTraceLevel(1);
    // A device failure comes back as the same code and writes an Error trace.
    device->stateResult = static_cast<HRESULT>(0x8007001F);
    EXPECT_EQ(Call(Control(), VarnexDispId::GetStates, DISPATCH_METHOD, {}, &states), device->stateResult);
    EXPECT_TRUE(Traced("Error   ", "CConnector::GetStates -- GetStates!", "8007001f"));
}

TEST_F(ConnectorStatesTest, SetStatesHandsEveryKindOfArrayToTheDeviceInOrder) {
    struct Case {
        ComVariant states;
        std::vector<uint32_t> codes;
    };
    // Covers VT_I4, VT_I2 and VT_VARIANT elements, a lower bound of 5 and an empty array; the
    // codes reach the device in array order.
    Case cases[] = {
        {MakeStateArray(VT_I4, {1202, 1203}), {1202, 1203}},
        {MakeStateArray(VT_I2, {1201, 1200}), {1201, 1200}},
        {MakeStateArray(VT_VARIANT, {1204, 1205, 1206}), {1204, 1205, 1206}},
        {MakeStateArray(VT_I4, {1207}, 5), {1207}},
        {MakeStateArray(VT_I4, {}), {}},
    };
    for (Case& c : cases) {
        device->set.clear();
        EXPECT_EQ(control->SetStates(c.states), S_OK);
        EXPECT_EQ(device->set, c.codes);
        // The array stayed the caller's: still there, still readable.
        ComVariant size;
        EXPECT_EQ(Call(Control(), VarnexDispId::GetStateArraySize, DISPATCH_METHOD, {c.states}, &size), S_OK);
        EXPECT_EQ(size.lVal, static_cast<LONG>(c.codes.size()));
    }
    device->set.clear();
    EXPECT_EQ(Call(Control(), VarnexDispId::SetSingleState, DISPATCH_METHOD, {Long(1202)}), S_OK);
    EXPECT_EQ(device->set, std::vector<uint32_t>{1202});
}

TEST_F(ConnectorStatesTest, ArraysOfAWrongTypeOrShapeNeverReachTheDevice) {
    SetTraceLevel(1);
    // A scalar or an array of texts gives kWrongType, a two-dimensional array gives E_INVALIDARG,
    // and in no case does SetState run.
    const ComVariant longs = MakeStateArray(VT_I4, {1202});
    const VARIANT texts = Relabelled(longs, VT_ARRAY | VT_BSTR);
    TwoDimensionalArray twoDimensions;
    EXPECT_EQ(control->SetStates(ComVariant::FromLong(1202)), kWrongType);
    EXPECT_EQ(control->SetStates(texts), kWrongType);
    EXPECT_EQ(control->SetStates(twoDimensions.value), E_INVALIDARG);
    EXPECT_TRUE(device->set.empty());
    EXPECT_TRUE(Traced("Error   ", "CConnector::SetStates -- Error in SafeArray!", "8007070c"));
    EXPECT_TRUE(Traced("Error   ", "CConnector::SetStates -- Error in CDWORDArray!", "8007070c"));
}

TEST_F(ConnectorStatesTest, StateArraysAreReadWithinTheirBounds) {
    const ComVariant pair = MakeStateArray(VT_I4, {1100, 1101});
    const ComVariant shorts = MakeStateArray(VT_I2, {-1, 1102});
    const ComVariant variants = MakeStateArray(VT_VARIANT, {1103, 1100});
    const ComVariant fromThree = MakeStateArray(VT_I4, {1, 2, 3}, 3);
    struct Case {
        const ComVariant* states;
        LONG index;
        HRESULT result;
        LONG state;
    };
    // With lower bound 0, an index of 2 or -1 reads -1 with S_OK. With lower bound 3, index 4
    // reads the second element, 6 reads -1, and 1, below the bound, gives DISP_E_BADINDEX.
    const Case cases[] = {
        {&pair, 1, S_OK, 1101},    {&pair, 0, S_OK, 1100},
        {&pair, 2, S_OK, -1},      {&pair, -1, S_OK, -1},
        {&shorts, 0, S_OK, -1}, // widened with its sign
        {&shorts, 1, S_OK, 1102},  {&variants, 0, S_OK, 1103},
        {&fromThree, 4, S_OK, 2},  {&fromThree, 1, DISP_E_BADINDEX, -1}, // below the lower bound
        {&fromThree, 6, S_OK, -1},
    };
    for (const Case& c : cases) {
        // Seeded with a state the table never expects, so a -1 result shows the method wrote the
        // out value.
        etag_VX_State state = e_State_COM_EV_BREAK;
        EXPECT_EQ(control->GetStateFromArray(c.index, *c.states, &state), c.result) << c.index;
        EXPECT_EQ(state, c.state) << c.index;
    }
    LONG size = 0;
    EXPECT_EQ(control->GetStateArraySize(MakeStateArray(VT_I4, {1, 2, 3, 4}), &size), S_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(control->GetStateArraySize(fromThree, &size), S_OK);
    EXPECT_EQ(size, 3);

    // A host's reference to its variable holding the array.
    ComVariant held = MakeStateArray(VT_I4, {1100, 1101});
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &held;
    etag_VX_State state = e_State_COM_EV_BREAK;
    // The VT_BYREF VARIANT is followed to the held array, so index 1 reads 1101.
    EXPECT_EQ(control->GetStateFromArray(1, reference, &state), S_OK);
    EXPECT_EQ(state, 1101);
}

TEST_F(ConnectorStatesTest, WrongArraysLeaveTheOutValueAlone) {
    SetTraceLevel(1);
    const ComVariant longs = MakeStateArray(VT_I4, {1});
    const VARIANT texts = Relabelled(longs, VT_ARRAY | VT_BSTR);
    TwoDimensionalArray twoDimensions;
    // Seeded values that no failing call may overwrite.
    etag_VX_State state = e_State_COM_EV_CTS;
    LONG size = 77;
    EXPECT_EQ(control->GetStateFromArray(0, texts, &state), kWrongType);
    EXPECT_EQ(control->GetStateFromArray(0, twoDimensions.value, &state), E_INVALIDARG);
    EXPECT_EQ(control->GetStateFromArray(0, ComVariant::FromLong(1100), &state), kWrongType);
    EXPECT_EQ(state, e_State_COM_EV_CTS);
    EXPECT_EQ(control->GetStateArraySize(texts, &size), kWrongType);
    EXPECT_EQ(control->GetStateArraySize(twoDimensions.value, &size), E_INVALIDARG);
    EXPECT_EQ(size, 77);
    EXPECT_TRUE(Traced("Error   ", "CConnector::GetStateFromArray -- Wrong Array Data Type!", "80070057"));
    EXPECT_TRUE(Traced("Error   ", "CConnector::GetStateArraySize -- Wrong Array Data Type!", "8007070c"));
    EXPECT_TRUE(Traced("Error   ", "CConnector::GetStateArraySize -- Wrong Array Dimension!", "80070057"));
}

// A 0x7FFFFFFF read is fed in pieces: the device never gets a count above 1 << 20, and the whole
// 100000 bytes still arrive.
TEST_F(ConnectorStatesTest, AHugeReadCountIsNotAskedOfTheDeviceAtOnce) {
    device->input = std::string(100000, 'r');
    std::u16string text;
    EXPECT_EQ(Read(0x7FFFFFFF, 100, &text), S_OK);
    EXPECT_EQ(text, std::u16string(100000, u'r'));
    EXPECT_LE(device->largestRead, 1 << 20);
    // A count the device fills exactly ends the read without asking for more.
    device->input = "exact!";
    // Five requested from six bytes: the read stops after five and leaves "!" in the device.
    EXPECT_EQ(Read(5, 100, &text), S_OK);
    EXPECT_EQ(text, u"exact");
    EXPECT_EQ(device->input, "!");
}

TEST_F(ConnectorStatesTest, DeviceFailuresComeBackUnchanged) {
    SetTraceLevel(1);
    device->input = "abc";
    device->readResult = static_cast<HRESULT>(0x800705B4);
    BSTR untouched = nullptr;
    // A failed read leaves the out BSTR null, while the count still reports the three bytes the
    // device gave.
    EXPECT_EQ(control->Read(5, 100, &untouched), device->readResult);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(BytesRead(), 3); // what the device reported, even on failure
    EXPECT_TRUE(Traced("Error   ", "CConnector::Read -- Error when reading from device!", "800705b4"));

    // The count is what the device sent, after the escapes were undone.
    Escaping(true);
    LONG written = 0;
    device->accepts = 2;
    // The escape makes four bytes (a, NUL, b, c); the device takes two, and written reports those
    // two.
    EXPECT_EQ(Write(u"a\\0bc", -1, &written), S_OK);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(device->output, std::string("a\0", 2));
    device->writeResult = static_cast<HRESULT>(0x800704CA);
    EXPECT_EQ(Write(u"x"), device->writeResult);
    // When the device fails, the dual interface sets written to -1.
    EXPECT_EQ(control->Write(-1, 100, ComBstr(u"x").Get(), &written), device->writeResult);
    EXPECT_EQ(written, -1);
    EXPECT_TRUE(Traced("Error   ", "CConnector::Write -- Error when writing to device!", "800704ca"));
}

TEST_F(ConnectorSyncIOTest, SerialPortModemLinesThroughTheControl) {
    // A pseudo-terminal has no modem lines: the fake carries them out and reports them.
    CPseudoTerminal line;
    auto ops = std::make_unique<CFakePortOps>();
    CFakePortOps& lines = *ops;
    // Opening with DTR and RTS on records controls already, so only those recorded after this
    // point belong to SetStates. The fake reports CTS and RLSD as on.
    lines.modemStatus = MS_CTS_ON | MS_RLSD_ON;
    auto port = std::make_unique<CCOMIO>(std::move(ops));
    ASSERT_EQ(port->Open(line.SlavePath().c_str(), 60000,
                         "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off"),
              S_OK);
    CConnectorTestAccess::OpenWith(*control.Get(), std::move(port));

    const size_t before = lines.Controls().size(); // Open raised DTR and RTS already
    ComVariant states = MakeStateArray(VT_I4, {1202, 1203});
    EXPECT_EQ(control->SetStates(states), S_OK);
    const std::vector<SerialControl> controls = lines.Controls();
    // The two codes are carried out in array order, as raising DTR and then RTS.
    EXPECT_EQ(
        std::vector<SerialControl>(controls.begin() + static_cast<std::ptrdiff_t>(before), controls.end()),
        (std::vector<SerialControl>{SerialControl::SetDtr, SerialControl::SetRts}));
    // The caller can still use its array afterwards.
    etag_VX_State state = e_State_COM_EV_BREAK;
    EXPECT_EQ(control->GetStateFromArray(1, states, &state), S_OK);
    EXPECT_EQ(state, e_State_COM_SET_RTSSET);

    ComVariant reported;
    ASSERT_EQ(Call(Control(), VarnexDispId::GetStates, DISPATCH_METHOD, {}, &reported), S_OK);
    LONG size = 0;
    EXPECT_EQ(control->GetStateArraySize(reported, &size), S_OK);
    ASSERT_EQ(size, 2);
    // The reported array lists the lines in the order CTS, then RLSD.
    EXPECT_EQ(control->GetStateFromArray(0, reported, &state), S_OK);
    EXPECT_EQ(state, e_State_COM_GET_CTS);
    EXPECT_EQ(control->GetStateFromArray(1, reported, &state), S_OK);
    EXPECT_EQ(state, e_State_COM_GET_RSLD);
}

TEST_F(ConnectorSyncIOTest, ClearingTheInputOfAFileIsADeviceFailure) {
    // At trace level 2, the I/O trace hook writes DevError lines. Resetting the hook to nullptr at
    // the end keeps later tests from writing through it.
    SetIoTraceHook(&WriteTrace);
    SetTraceLevel(2);
    OpenFile("x");
    // A file has no input buffer to clear, so ClearBuffer fails with kInvalidFunction.
    EXPECT_EQ(Call(Control(), VarnexDispId::ClearBuffer, DISPATCH_METHOD, {}), kInvalidFunction);
    EXPECT_TRUE(Traced("DevError", "CConnector::ClearBuffer -- m_Dev.ClearBuffer!", "80070001"));
    SetIoTraceHook(nullptr);
}

} // namespace
