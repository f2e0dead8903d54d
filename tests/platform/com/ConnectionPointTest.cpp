/*
 * Tests a connection point exposed by a small container object for property-notify sinks. The
 * fixture builds one CSource, looks up its single point through FindConnectionPoint, and connects
 * recording sinks that append their number to a shared log when the source fires. The tests check
 * how cookies are handed out, the order sinks hear events, snapshot enumeration, refusal of the
 * wrong interface, and that the point keeps its container alive.
 */
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A property-notify sink that records which sink heard what.
class CRecordingSink final : public ComObject<CRecordingSink, IPropertyNotifySink> {
public:
    // log is held by reference, so the fixture's vector must outlive every sink it creates.
    CRecordingSink(int name, std::vector<int>& log) : name_(name), log_(log) {}
    HRESULT OnChanged(DISPID) override {
        log_.push_back(name_);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

private:
    int name_;
    std::vector<int>& log_;
};

class CSource final : public ComObject<CSource, IConnectionPointContainer> {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return list_.Enumerate(points); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        return list_.Find(riid, point);
    }

    void FireChanged() {
        for (const auto& sink : notify.Sinks<IPropertyNotifySink>()) {
            sink->OnChanged(1);
        }
    }

    // notify is declared before list_, so it is already constructed when list_ takes its address;
    // swapping the two declarations would hand list_ an unbuilt point.
    ConnectionPoint notify{*this, IID_IPropertyNotifySink};

private:
    // The list holds only notify, which is why FindConnectionPoint for any other IID fails with
    // CONNECT_E_NOCONNECTION in the second test.
    ConnectionPointList list_{{&notify}};
};

class ConnectionPointTest : public testing::Test {
protected:
    DWORD Connect(int name) {
        // The local pointer is dropped on return, so the sink stays alive only through the
        // reference the point keeps after Advise; the later log checks rely on that.
        auto sink = CRecordingSink::Create(name, log);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
        return cookie;
    }

    std::vector<int> log;
    ComPtr<CSource> source = CSource::Create();
    ComPtr<IConnectionPoint> point = [this] {
        ComPtr<IConnectionPoint> found;
        EXPECT_EQ(source->FindConnectionPoint(IID_IPropertyNotifySink, &found), S_OK);
        return found;
    }();
};

TEST_F(ConnectionPointTest, SinksHearEventsInConnectionOrderAndFreedSlotsAreSkipped) {
    const DWORD first = Connect(1);
    const DWORD second = Connect(2);
    const DWORD third = Connect(3);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);

    // Freeing the middle cookie leaves a gap: the fourth sink gets a fresh cookie, firing skips
    // the freed slot, and the log reads 1, 3, 4.
    ASSERT_EQ(point->Unadvise(second), S_OK);
    const DWORD fourth = Connect(4);
    EXPECT_NE(fourth, second) << "a cookie is never given out twice";
    source->FireChanged();
    EXPECT_EQ(log, (std::vector<int>{1, 3, 4}));

    EXPECT_EQ(point->Unadvise(second), CONNECT_E_NOCONNECTION) << "a freed cookie stays freed";
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionPointTest, EnumeratesConnectionsAndRefusesWrongSinks) {
    const DWORD first = Connect(1);
    const DWORD second = Connect(2);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    // The enumerator was made before this Unadvise, so asking it for 3 entries returns S_FALSE
    // with the 2 cookies that were live at that time.
    ASSERT_EQ(point->Unadvise(first), S_OK) << "the enumeration is a snapshot";
    CONNECTDATA data[3]{};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, first);
    EXPECT_EQ(data[1].dwCookie, second);
    for (ULONG i = 0; i < fetched; ++i) {
        data[i].pUnk->Release();
    }

    ComPtr<IConnectionPoint> other;
    EXPECT_EQ(source->FindConnectionPoint(IID_IDispatch, &other), CONNECT_E_NOCONNECTION);
    DWORD cookie = 7;
    // source is a container, not a property-notify sink, so Advise refuses it and overwrites the 7
    // in cookie with 0.
    EXPECT_EQ(point->Advise(source.Get(), &cookie), CONNECT_E_CANNOTCONNECT) << "not a property-notify sink";
    EXPECT_EQ(cookie, 0u);

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(point->GetConnectionPointContainer(&container), S_OK);
    EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(source.Get()));
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* listed = nullptr;
    ASSERT_EQ(points->Next(1, &listed, nullptr), S_OK);
    EXPECT_EQ(listed, point.Get());
    listed->Release();
}

TEST_F(ConnectionPointTest, PointKeepsItsObjectAlive) {
    Connect(1);
    CSource* raw = source.Get();
    ComPtr<IConnectionPointContainer> container = source;
    EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(raw));
    // With both test pointers gone, the object survives only through the reference the point took
    // from *this at construction, which the fixture's point member still holds.
    container = nullptr;
    source = nullptr;
    raw->FireChanged();
    EXPECT_EQ(log, std::vector<int>{1}) << "the point's reference holds the object";
}

} // namespace
