// The record-set base every typed record set is built on: binding to a data
// source of this server, opening a query, moving, counting, editing,
// transactions and fields by name or index, and the typed property access
// the generated property bodies call.
#pragma once

#include <string>

#include "jobdb/jobstore/DataSource.h"
#include "jobdb/jobstore/JobStore.h"
#include "jobdb/jobstore/ServerModule.h"
#include "jobdb/rowlink/RowLink.h"

namespace jobstore {

// Implements the common part of every typed record set by forwarding calls to a CRecordSetAdapter.
// The order is AssociateWithDB, then Open or OpenSchema, whose Ready() creates the adapter on the
// source's connection; until then most calls fail through NoAdapter(). Act() runs an adapter
// operation and turns its LastResult into an HRESULT. Typed properties take their own path:
// GetProperty and PutProperty wrap a field name and a value in VARIANTs and use the same adapter.
// The object counts its references, holds one on its data source and keeps the server process
// alive while it exists.
template <class Itf>
class RecordSetBase : public Itf, public win::ISupportErrorInfo, public IConnectionPointContainer {
public:
    // Pairs with ModuleUnlock in the destructor. The id is kept by reference and must outlive the
    // object.
    explicit RecordSetBase(const win::IID& typed) : iid_(typed) { ModuleLock(); }
    virtual ~RecordSetBase() {
        // The adapter works on the connection owned by the data source, so it has to go before the
        // reference that keeps that source alive.
        adapter_.reset();
        if (source_) source_->Release();
        ModuleUnlock();
    }

    // IUnknown: the typed interface, error information and the (empty)
    // connection points; never IDBRecordSet's own IID.
    win::HRESULT QueryInterface(win::REFIID riid, void** ppv) override {
        if (!ppv) return win::E_POINTER;
        // Both ids yield the same pointer through Itf. COM compares IUnknown pointers to tell
        // whether two interfaces belong to one object, so this branch must not return another
        // base.
        if (riid == win::IID_IUnknown || riid == iid_) {
            *ppv = static_cast<Itf*>(this);
        } else if (riid == win::IID_ISupportErrorInfo) {
            *ppv = static_cast<win::ISupportErrorInfo*>(this);
        } else if (riid == IID_IConnectionPointContainer) {
            *ppv = static_cast<IConnectionPointContainer*>(this);
        } else {
            *ppv = nullptr;
            return win::E_NOINTERFACE;
        }
        // Reached by the three successful branches alone; the reference belongs to the caller.
        AddRef();
        return win::S_OK;
    }
    win::ULONG AddRef() override { return ++refs_; }
    win::ULONG Release() override {
        const win::ULONG n = --refs_;
        // After this the object is gone, which is why the count is returned from the local n.
        if (n == 0) delete this;
        return n;
    }
    win::HRESULT InterfaceSupportsErrorInfo(win::REFIID riid) override {
        return riid == iid_ ? win::S_OK : win::S_FALSE;
    }

    // No event is ever fired, so there are no connection points.
    win::HRESULT EnumConnectionPoints(win::IUnknown** e) override {
        if (e) *e = nullptr;
        return win::E_NOTIMPL;
    }
    win::HRESULT FindConnectionPoint(win::REFIID, win::IUnknown** cp) override {
        if (cp) *cp = nullptr;
        return win::MakeHr(0x80040200u);  // CONNECT_E_NOCONNECTION
    }

    // IDBRecordSet
    win::HRESULT AssociateWithDB(IDBDataSource* p) override {
        // Accepts only a source living in this server, because the code needs the C++ object
        // behind the interface and not just its methods.
        CDBDataSource* ds = CDBDataSource::Resolve(p);
        if (!ds) return Failure("the object given is no data source of this server", win::E_INVALIDARG);
        // Taken before the old one is released: if the same source is given again and this object
        // holds its last reference, the reverse order would destroy it in between.
        ds->AddRef();
        if (source_) source_->Release();
        source_ = ds;
        return win::S_OK;
    }
    // May be called again with another query; the adapter made the first time is reused.
    win::HRESULT Open(win::BSTR sql) override {
        return Contained([&] {
            if (!Ready()) return win::E_FAIL;
            return adapter_->Open(std::u16string(plat::com::View(sql))) ? win::S_OK : win::E_FAIL;
        });
    }
    // Closes the query but keeps the adapter, so a later Open needs no new association. Without an
    // adapter there is nothing to close, and S_FALSE says so without setting an error.
    win::HRESULT Close() override {
        if (!adapter_) return win::S_FALSE;
        adapter_->Close();
        return win::S_OK;
    }
    // Unlike IsBOF and IsEOF, a record set that was never opened is a plain "no" here and not a
    // failure.
    win::HRESULT IsOpen() override { return adapter_ && adapter_->IsOpen() ? win::S_OK : win::S_FALSE; }
    win::HRESULT IsBOF() override {
        if (!adapter_) return NoAdapter();
        // S_OK means yes and S_FALSE no. Both count as success, so callers must compare with the
        // exact code; SUCCEEDED would be true for either.
        return adapter_->IsBOF() ? win::S_OK : win::S_FALSE;
    }
    win::HRESULT IsEOF() override {
        if (!adapter_) return NoAdapter();
        return adapter_->IsEOF() ? win::S_OK : win::S_FALSE;
    }
    win::HRESULT MoveFirst() override { return Act([&] { adapter_->MoveFirst(); }); }
    win::HRESULT MoveNext() override { return Act([&] { adapter_->MoveNext(); }); }
    win::HRESULT MoveLast() override { return Act([&] { adapter_->MoveLast(); }); }
    win::HRESULT MovePrev() override { return Act([&] { adapter_->MovePrev(); }); }
    win::HRESULT GetRecordCount(win::LONG* val) override {
        // The count is set to 0 before the adapter is checked, so a failing call still leaves a
        // defined number.
        if (!val) return win::E_POINTER;
        *val = 0;
        if (!adapter_) return NoAdapter();
        *val = win::LONG(adapter_->GetRecordCount());
        return win::S_OK;
    }
    win::HRESULT GetFieldCount(win::LONG* val) override {
        if (!val) return win::E_POINTER;
        *val = 0;
        if (!adapter_) return NoAdapter();
        *val = adapter_->GetFieldCount();
        return win::S_OK;
    }
    win::HRESULT OpenSchema(win::LONG schema, win::BSTR text, win::LONG* result) override {
        if (!result) return win::E_POINTER;
        *result = 0;
        return Contained([&] {
            // Like Open, this can create the adapter, so a schema can be read without opening a
            // query first.
            if (!Ready()) return win::E_FAIL;
            *result = adapter_->OpenSchema(int(schema), std::u16string(plat::com::View(text)));
            return win::S_OK;
        });
    }
    win::HRESULT Requery() override { return Act([&] { adapter_->Requery(); }); }
    win::HRESULT AddNew() override { return Act([&] { adapter_->AddNew(); }); }
    win::HRESULT Delete() override { return Act([&] { adapter_->Delete(); }); }
    win::HRESULT Edit() override { return Act([&] { adapter_->Edit(); }); }
    win::HRESULT Update() override { return Act([&] { adapter_->Update(); }); }
    win::HRESULT BeginTrans() override { return Act([&] { adapter_->BeginTrans(); }); }
    win::HRESULT CommitTrans() override { return Act([&] { adapter_->CommitTrans(); }); }
    win::HRESULT Rollback() override { return Act([&] { adapter_->RollbackTrans(); }); }
    win::HRESULT GetFieldValue(win::VARIANT key, win::VARIANT* value) override {
        if (!value) return win::E_POINTER;
        // A field is named by text or by a 32-bit index. Other key types, VT_I2 included, return
        // S_OK without reaching the adapter.
        if (key.vt != win::VT_BSTR && key.vt != win::VT_I4) return win::S_OK;  // left as it was
        return Act([&] { adapter_->GetFieldValue(key, value); });
    }
    win::HRESULT SetFieldValue(win::VARIANT key, win::VARIANT value) override {
        if (key.vt != win::VT_BSTR && key.vt != win::VT_I4) return win::S_OK;
        return Act([&] { adapter_->SetFieldValue(key, value); });
    }

    // For the generated property bodies.
    win::HRESULT GetProperty(const char* field, plat::com::PropKind kind, void* out) {
        if (!out) return win::E_POINTER;
        // Done before anything can fail. Store relies on it: for a NULL field it returns S_OK
        // without touching out.
        ZeroOut(kind, out);
        return Contained([&] { return GetPropertyOf(field, kind, out); });
    }
    win::HRESULT PutProperty(const char* field, plat::com::PropKind kind, const void* in) {
        return Contained([&] { return PutPropertyOf(field, kind, in); });
    }

protected:
    // Set once by the derived class's constructor and read when a property get fails.
    bool lenientGetters_ = false;  // missing fields read as null or 0

private:
    win::HRESULT GetPropertyOf(const char* field, plat::com::PropKind kind, void* out) {
        if (!adapter_) return NoAdapter();
        win::VARIANT key = Key(field), v;
        win::VariantInit(&v);
        adapter_->GetFieldValue(key, &v);
        // The key's text was allocated for this one call and is freed before the result is judged,
        // so both paths below are covered.
        win::VariantClear(&key);
        // The adapter reports through LastResult and not through a return value. With lenient
        // getters a failed read becomes S_OK and out keeps its zero; otherwise the adapter's
        // message is put behind the field's name.
        if (FAILED(adapter_->LastResult())) {
            win::VariantClear(&v);
            return lenientGetters_ ? win::S_OK : Failure(std::string("the field \"") + field +
                                                             "\" cannot be read: " + plat::com::TakeError().description);
        }
        const win::HRESULT hr = Store(kind, v, out, field);
        win::VariantClear(&v);
        return hr;
    }
    // Builds a VARIANT of the type that fits the kind; in must point to the matching C type.
    win::HRESULT PutPropertyOf(const char* field, plat::com::PropKind kind, const void* in) {
        if (!adapter_) return NoAdapter();
        win::VARIANT key = Key(field), v;
        win::VariantInit(&v);
        using plat::com::PropKind;
        switch (kind) {
        case PropKind::Text:
            v.vt = win::VT_BSTR;
            v.bstrVal = *static_cast<const win::BSTR*>(in);  // borrowed for the call
            break;
        case PropKind::Long: v.vt = win::VT_I4, v.lVal = *static_cast<const win::LONG*>(in); break;
        case PropKind::Short: v.vt = win::VT_I2, v.iVal = *static_cast<const win::SHORT*>(in); break;
        case PropKind::Flag:
            v.vt = win::VT_BOOL;
            // Any nonzero number becomes VARIANT_TRUE, which is -1. A client that puts 1 therefore
            // stores the same as one that puts 5.
            v.boolVal = *static_cast<const win::LONG*>(in) ? win::VARIANT_TRUE : win::VARIANT_FALSE;
            break;
        case PropKind::ShortFlag:
            v.vt = win::VT_BOOL;
            v.boolVal = *static_cast<const win::SHORT*>(in) ? win::VARIANT_TRUE : win::VARIANT_FALSE;
            break;
        case PropKind::Double: v.vt = win::VT_R8, v.dblVal = *static_cast<const double*>(in); break;
        case PropKind::Single: v.vt = win::VT_R4, v.fltVal = *static_cast<const float*>(in); break;
        case PropKind::Date: v.vt = win::VT_DATE, v.date = *static_cast<const double*>(in); break;
        }
        adapter_->SetFieldValue(key, v);
        // Only the key is cleared. For Text, v holds the caller's own string, and clearing v would
        // free it under the caller.
        win::VariantClear(&key);
        return SUCCEEDED(adapter_->LastResult()) ? win::S_OK : win::E_FAIL;
    }

    win::HRESULT NoAdapter() { return Failure("the record set was never opened"); }

    // Creates the adapter on the data source's connection the first time.
    bool Ready() {
        if (adapter_) return true;
        // The comma runs Failure for its error information and then yields false; the calling
        // method returns E_FAIL itself.
        if (!source_) return Failure("the record set has no data source (AssociateWithDB)"), false;
        if (!source_->Adapter()) return Failure("the data source was never opened"), false;
        // The new adapter uses the source's adapter, which exists once that source was opened.
        // Holding source_ keeps it valid.
        adapter_ = std::make_unique<CRecordSetAdapter>(source_->Adapter());
        return true;
    }

    template <class Fn>
    win::HRESULT Act(Fn fn) {
        // Tested before fn runs, because the callers' lambdas dereference adapter_ unchecked.
        if (!adapter_) return NoAdapter();
        return Contained([&] {
            fn();
            return SUCCEEDED(adapter_->LastResult()) ? win::S_OK : win::E_FAIL;  // RowLink left the message
        });
    }

    // The caller owns the allocated string and must clear the returned VARIANT.
    static win::VARIANT Key(const char* field) {
        win::VARIANT k;
        win::VariantInit(&k);
        k.vt = win::VT_BSTR;
        k.bstrVal = plat::com::AllocBstr(std::string_view(field));
        return k;
    }

    static void ZeroOut(plat::com::PropKind kind, void* out) {
        using plat::com::PropKind;
        switch (kind) {
        case PropKind::Text: *static_cast<win::BSTR*>(out) = nullptr; break;
        case PropKind::Long:
        case PropKind::Flag: *static_cast<win::LONG*>(out) = 0; break;
        case PropKind::Short:
        case PropKind::ShortFlag: *static_cast<win::SHORT*>(out) = 0; break;
        case PropKind::Double:
        case PropKind::Date: *static_cast<double*>(out) = 0; break;
        case PropKind::Single: *static_cast<float*>(out) = 0; break;
        }
    }

    // A NULL field reads as zero or null; other values convert to the kind.
    static win::HRESULT Store(plat::com::PropKind kind, const win::VARIANT& v, void* out, const char* field) {
        using plat::com::PropKind;
        if (v.vt == win::VT_NULL || v.vt == win::VT_EMPTY) return win::S_OK;
        win::VARTYPE want = win::VT_I4;
        switch (kind) {
        case PropKind::Text: want = win::VT_BSTR; break;
        case PropKind::Long: want = win::VT_I4; break;
        case PropKind::Short: want = win::VT_I2; break;
        case PropKind::Flag:
        case PropKind::ShortFlag: want = win::VT_BOOL; break;
        case PropKind::Double: want = win::VT_R8; break;
        case PropKind::Single: want = win::VT_R4; break;
        case PropKind::Date: want = win::VT_DATE; break;
        }
        win::VARIANT c;
        win::VariantInit(&c);
        // Converts into a separate c, so v stays whole for the caller to clear. If the conversion
        // fails, out keeps the zero from ZeroOut.
        if (FAILED(win::VariantChangeType(&c, &v, 0, want)))
            return Failure(std::string("the field \"") + field + "\" does not hold a value of its property's type");
        switch (kind) {
        case PropKind::Text:
            *static_cast<win::BSTR*>(out) = c.bstrVal;
            // The string now belongs to the caller. Marking c empty keeps VariantClear below from
            // freeing it.
            c.vt = win::VT_EMPTY;
            break;
        case PropKind::Long: *static_cast<win::LONG*>(out) = c.lVal; break;
        case PropKind::Short: *static_cast<win::SHORT*>(out) = c.iVal; break;
        case PropKind::Flag: *static_cast<win::LONG*>(out) = c.boolVal; break;  // -1 for yes, widened with its sign
        case PropKind::ShortFlag: *static_cast<win::SHORT*>(out) = c.boolVal; break;
        case PropKind::Double: *static_cast<double*>(out) = c.dblVal; break;
        case PropKind::Single: *static_cast<float*>(out) = c.fltVal; break;
        case PropKind::Date: *static_cast<double*>(out) = c.date; break;
        }
        win::VariantClear(&c);
        return win::S_OK;
    }

    const win::IID& iid_;
    // Starts at 0, so the creator must call AddRef before any Release can balance it.
    win::ULONG refs_ = 0;
    CDBDataSource* source_ = nullptr;
    // Null until the first successful Ready(), then kept until destruction; its presence is the
    // test for "was opened".
    std::unique_ptr<CRecordSetAdapter> adapter_;
};

}  // namespace jobstore
