/*
 * Maps DWORD cookies to ExportedObject records in one process-wide table, guarded by a single
 * mutex. Registering exports the object from the caller's apartment before taking the lock.
 * Getting copies the record out under the lock and connects after releasing it. Revoking removes
 * the record, so the reference it holds is dropped without the lock held.
 */
#include "platform/com/GlobalInterfaceTable.h"

#include "platform/com/ComBoundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ExportedObject.h"

#include <mutex>
#include <unordered_map>

namespace {

class StdGlobalInterfaceTable final : public ComObject<StdGlobalInterfaceTable, IGlobalInterfaceTable> {
public:
    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) override {
        if (cookie == nullptr) {
            return E_POINTER;
        }
        *cookie = 0;
        return ComBoundary([&] {
            std::shared_ptr<ExportedObject> exported;
            HRESULT hr = ExportedObject::Create(riid, object, &exported);
            if (FAILED(hr)) {
                return hr;
            }
            std::scoped_lock guard(lock_);
            // The entry goes in under the next cookie before the counter moves, so if emplace
            // throws, no cookie is used up. The first cookie is 1, so the 0 written on failure
            // never names an entry.
            entries_.emplace(lastCookie_ + 1, std::move(exported));
            *cookie = ++lastCookie_;
            return S_OK;
        });
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        std::shared_ptr<ExportedObject> revoked;
        {
            std::scoped_lock guard(lock_);
            auto found = entries_.find(cookie);
            if (found == entries_.end()) {
                // An unknown cookie and one already revoked both give E_INVALIDARG.
                return E_INVALIDARG;
            }
            revoked = std::move(found->second);
            entries_.erase(found);
        }
        // Dropped outside the lock: on the object's thread this releases it at once.
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        std::shared_ptr<ExportedObject> exported;
        {
            std::scoped_lock guard(lock_);
            auto found = entries_.find(cookie);
            if (found == entries_.end()) {
                return E_INVALIDARG;
            }
            // This copy keeps the record alive through Connect, even if another thread revokes the
            // cookie meanwhile.
            exported = found->second;
        }
        return ComBoundary([&] { return exported->Connect(riid, object); });
    }

private:
    std::mutex lock_; // guards entries_ and lastCookie_
    std::unordered_map<DWORD, std::shared_ptr<ExportedObject>> entries_;
    DWORD lastCookie_ = 0;
};

} // namespace

ComPtr<IGlobalInterfaceTable> GetGlobalInterfaceTable() {
    // A function-local static is initialized once, even if threads race on the first call, and it
    // lives for the rest of the process.
    static const ComPtr<IGlobalInterfaceTable> table(StdGlobalInterfaceTable::Create().Get());
    return table;
}
