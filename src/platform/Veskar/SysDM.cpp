/*
 * Holds the module's tables as plain vectors and maps and mirrors five of them into read-only data
 * sets. A method that changes a mirrored vector then calls Changed, which refills the matching
 * view if there is one; View builds a missing view on request and fills it through the same Fill.
 * A new method that edits such a vector must end the same way, or data sets already handed out go
 * stale. Rights, access modes and reference flags have no view and are looked up by lower-case
 * name.
 */
#include "Veskar/SysDM.h"

#include "Brondal/NDataSet.h"

#include <algorithm>
#include <span>

namespace {
struct TViewField
{
    const char* Name;
    TNDataType Type;
    int Size;
};

// Fields refers to one of the constexpr arrays below, which last as long as the program, so the
// span cannot dangle.
struct TViewDef
{
    const char* Name;   // of the data set; the store is "str_" + the rest
    std::span<const TViewField> Fields;
};

// The column order here is a contract with Fill, which passes row values by position. Size 0 marks
// a column whose field gets no explicit size.
constexpr TViewField SysParamFields[] = {{"NAME", dtString, 100}, {"PARAM_VALUE", dtString, 4000}};
constexpr TViewField DocumentClassFields[] = {{"ID", dtLong, 0}, {"CAPTION", dtString, 255}};
constexpr TViewField DocumentStatusFields[] = {
    {"DOCUMENTCLASS_ID", dtLong, 0}, {"DISPSTATUS_ID", dtLong, 0}, {"CAPTION", dtString, 255}};
constexpr TViewField DocumentRightFields[] = {
    {"DOCUMENTCLASS_ID", dtLong, 0}, {"DISPSTATUS_ID", dtLong, 0}, {"NAME", dtString, 100}};
constexpr TViewField OperTypeFields[] = {{"OPERTYPE_ID", dtLong, 0}, {"CAPTION", dtString, 255}};

// In the order of TSysDM::TTable.
constexpr TViewDef ViewDefs[] = {
    {"cds_SysParam_", SysParamFields},
    {"cds_DocumentClass_", DocumentClassFields},
    {"cds_DocStatus_", DocumentStatusFields},
    {"cds_DocRight_", DocumentRightFields},
    {"cds_OperType_", OperTypeFields},
};

// The store reads a null text as Null; a parameter set to "" is there and empty.
QString Present(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }
QString Num(qint64 value) { return QString::number(value); }

// Built on the first call, so the initialiser of SysDM gets a finished object whatever else is
// being initialised. Later calls return the same one.
TSysDM& DefaultSysDM()
{
    static TSysDM module;
    return module;
}

// Finds an entry only if its key was stored in lower case, which is why the setters of these maps
// lower the name too: a right set as "Edit" is kept as "edit" and found by "EDIT".
template <class Map, class Value>
Value LookUp(const Map& map, const QString& name, Value fallback)
{
    auto it = map.find(name.toLower());
    return it == map.end() ? fallback : it->second;
}
}

TSysDM* SysDM = &DefaultSysDM();

// A local store with the table's columns and an open, read-only data set over it.
// The data set is declared after the store, so it goes first.
class TSysDM::TView
{
public:
    explicit TView(const TViewDef& def)
    {
        const QString name = QString::fromLatin1(def.Name);
        // mid(4) drops "cds_", so the data set cds_SysParam_ reads from the store str_SysParam_.
        Store.SetName(QStringLiteral("str_") + name.mid(4));
        DataSet.SetName(name);
        for (const TViewField& f : def.Fields) {
            const QString fieldName = QString::fromLatin1(f.Name);
            Store.FieldData().Add(fieldName, f.Type, f.Size);
            // The cast gives both branches of the conditional the common type TField*. Any type
            // other than dtLong becomes a wide string field.
            TField* field = f.Type == dtLong ? static_cast<TField*>(DataSet.AddField<TLargeintField>(fieldName))
                                             : DataSet.AddField<TWideStringField>(fieldName);
            if (f.Size > 0)
                field->SetSize(f.Size);
        }
        DataSet.SetDataStore(&Store);
        DataSet.SetReadOnly(true);
    }

    TNDataStore Store;
    TNDataSet DataSet;
};

TSysDM::TSysDM(TComponent* owner) : TComponent(owner) {}
// Defined here because FViews holds unique_ptrs to TView, which the header only declares; deleting
// them needs the complete class.
TSysDM::~TSysDM() = default;

TNDataSet* TSysDM::cds_SysParam_() { return View(tSysParams); }
TNDataSet* TSysDM::cds_DocumentClass_() { return View(tDocumentClasses); }
TNDataSet* TSysDM::cds_DocStatus_() { return View(tDocumentStatuses); }
TNDataSet* TSysDM::cds_DocRight_() { return View(tDocumentRights); }
TNDataSet* TSysDM::cds_OperType_() { return View(tOperTypes); }

TNDataSet* TSysDM::View(TTable table)
{
    // A reference to the slot, so that the view made below is stored in FViews. Once made it is
    // not replaced, which keeps the returned data set pointers valid.
    std::unique_ptr<TView>& view = FViews[table];
    if (!view) {
        view = std::make_unique<TView>(ViewDefs[table]);
        Fill(table, *view);
    }
    // A caller may have closed it; it is a cache that is always open.
    view->DataSet.Open();
    return &view->DataSet;
}

// Without a view there is nothing to refresh: the first View call reads the table as it is then.
void TSysDM::Changed(TTable table)
{
    if (FViews[table])
        Fill(table, *FViews[table]);
}

// Rebuilds the whole store from the table instead of patching single rows, so one changed entry
// costs a pass over its table.
void TSysDM::Fill(TTable table, TView& view) const
{
    TNDataStore& store = view.Store;
    // Held until Fill returns, so it spans the clearing and all the added rows.
    TNDataStore::TUpdateLock lock(&store);
    store.Clear();
    store.Open();
    // Values must come in the column order of ViewDefs. Numbers go in as text: a right "insert"
    // for class 7 and status 2 becomes the row "7", "2", "insert".
    switch (table) {
    case tSysParams:
        for (const auto& [name, value] : FSysParams)
            store.AddRow({name, Present(value)});
        break;
    case tDocumentClasses:
        for (const TDocumentClassInfo& c : FDocumentClasses)
            store.AddRow({Num(c.ID), Present(c.Caption)});
        break;
    case tDocumentStatuses:
        for (const TDocumentStatusInfo& s : FStatuses)
            store.AddRow({Num(s.DocumentClassID), Num(s.DispStatusID), Present(s.Caption)});
        break;
    case tDocumentRights:
        for (const TDocumentRightInfo& r : FDocumentRights)
            store.AddRow({Num(r.DocumentClassID), Num(r.DispStatusID), Present(r.Name)});
        break;
    case tOperTypes:
        for (const TOperTypeInfo& o : FOperTypes)
            store.AddRow({Num(o.ID), Present(o.Caption)});
        break;
    // Not a table but the size of FViews; listed so that the switch names every enumerator.
    case tTableCount:
        break;
    }
}

// Only the pointer changes. The module installed before is not deleted, so whoever created it
// still owns it.
void SetSysDM(TSysDM* module) { SysDM = module ? module : &DefaultSysDM(); }

// A parameter that is present with an empty value returns that empty value; Default is only for a
// missing name.
QString TSysDM::GetSysParamValue(const QString& Name, bool, const QString& Default) const
{
    for (const auto& [name, value] : FSysParams)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    return Default;
}

bool TSysDM::HasSysParam(const QString& Name) const
{
    return std::any_of(FSysParams.begin(), FSysParams.end(),
                       [&](const auto& p) { return p.first.compare(Name, Qt::CaseInsensitive) == 0; });
}

// A name that differs only in case is the same parameter, and the first spelling and position
// stay: setting "Rate" to 1 and then "RATE" to 2 leaves the single row "Rate" with 2.
void TSysDM::SetSysParam(const QString& Name, const QString& Value)
{
    for (auto& [name, value] : FSysParams)
        if (name.compare(Name, Qt::CaseInsensitive) == 0) {
            value = Value;
            Changed(tSysParams);
            return;
        }
    FSysParams.emplace_back(Name, Value);
    Changed(tSysParams);
}

void TSysDM::RemoveSysParam(const QString& Name)
{
    FSysParams.erase(std::remove_if(FSysParams.begin(), FSysParams.end(),
                                    [&](const auto& p) { return p.first.compare(Name, Qt::CaseInsensitive) == 0; }),
                     FSysParams.end());
    Changed(tSysParams);
}

bool TSysDM::HasSysRight(const QString& Name) const { return LookUp(FRights, Name, false); }
// Storing false gives the same answer as having no entry at all.
void TSysDM::SetSysRight(const QString& Name, bool granted) { FRights[Name.toLower()] = granted; }

TReferenceAccessMode TSysDM::GetReferenceAccessMode(const QString& Name) const
{
    return LookUp(FAccessModes, Name, TReferenceAccessMode::ramFull);
}

void TSysDM::SetReferenceAccessMode(const QString& Name, TReferenceAccessMode mode) { FAccessModes[Name.toLower()] = mode; }

bool TSysDM::GetIsReference(const QString& Name) const { return LookUp(FIsReference, Name, false); }
void TSysDM::SetIsReference(const QString& Name, bool isReference) { FIsReference[Name.toLower()] = isReference; }

QString TSysDM::GetClientDocumentNameFromDocClassID(qint64 ClassID) const
{
    const TDocumentClassInfo* info = FindDocumentClass(ClassID);
    return info ? info->ClientDocumentName : QString();
}

// A known ID has its whole record replaced, ClientDocumentName included, and keeps its place in
// the order.
void TSysDM::AddDocumentClass(const TDocumentClassInfo& info)
{
    for (TDocumentClassInfo& existing : FDocumentClasses)
        if (existing.ID == info.ID) {
            existing = info;
            Changed(tDocumentClasses);
            return;
        }
    FDocumentClasses.push_back(info);
    Changed(tDocumentClasses);
}

// Appends without looking for an earlier entry, so adding the same class and status twice gives
// two rows.
void TSysDM::AddDocumentStatus(const TDocumentStatusInfo& info)
{
    FStatuses.push_back(info);
    Changed(tDocumentStatuses);
}

// Also appends unconditionally; a repeated right adds a row but does not alter what
// HasDocumentRight answers.
void TSysDM::AddDocumentRight(const TDocumentRightInfo& info)
{
    FDocumentRights.push_back(info);
    Changed(tDocumentRights);
}

void TSysDM::AddOperType(const TOperTypeInfo& info)
{
    auto it = std::find_if(FOperTypes.begin(), FOperTypes.end(), [&](const TOperTypeInfo& o) { return o.ID == info.ID; });
    if (it != FOperTypes.end())
        *it = info;
    else
        FOperTypes.push_back(info);
    Changed(tOperTypes);
}

// The pointer goes into the vector: adding a class with a new ID may reallocate it and Clear
// empties it, so don't keep the result across either.
const TDocumentClassInfo* TSysDM::FindDocumentClass(qint64 ClassID) const
{
    for (const TDocumentClassInfo& info : FDocumentClasses)
        if (info.ID == ClassID)
            return &info;
    return nullptr;
}

// Both IDs must match exactly, and no value stands for any class or any status; only the name
// ignores case.
bool TSysDM::HasDocumentRight(qint64 DocumentClassID, qint64 DispStatusID, const QString& Name) const
{
    return std::any_of(FDocumentRights.begin(), FDocumentRights.end(), [&](const TDocumentRightInfo& r) {
        return r.DocumentClassID == DocumentClassID && r.DispStatusID == DispStatusID
            && r.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

void TSysDM::Clear()
{
    FBudgetID = FFinYear = FOrgID = FSysUserID = 0;
    FDocEditorsAllowed = false;
    FSysParams.clear();
    FRights.clear();
    FAccessModes.clear();
    FIsReference.clear();
    FDocumentClasses.clear();
    FStatuses.clear();
    FDocumentRights.clear();
    FOperTypes.clear();
    FActionCaptions.clear();
    // Runs after all tables are empty, so each existing view is refilled to no rows. The views
    // themselves stay, and with them the pointers callers hold.
    for (int table = 0; table < tTableCount; ++table)
        Changed(TTable(table));
}
