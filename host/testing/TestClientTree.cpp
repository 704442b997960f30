#include "host/testing/TestClientTree.h"

#include "rtl/Exceptions.h"

#include <algorithm>

// The path given here is the one GetPath reports. It can differ from AbsolutePath, which is worked
// out from the parents.
TTestClientObject::TTestClientObject(TTestClientTree* tree, TTestClientObject* parent, QString name,
                                     QString kind, QString path)
    : FTree(tree), FParent(parent), FName(std::move(name)), FKind(std::move(kind)),
      FPath(std::move(path))
{
}

TTestClientObject::~TTestClientObject() = default;

// Reports the misuse but does not stop the caller: unless the failure hook throws, the operation
// goes on with the object's kept state.
void TTestClientObject::Touch(const char* op) const
{
    if (FRemoved)
        FTree->Fail(
            QStringLiteral("%1 on a removed client object %2").arg(QLatin1String(op), FPath));
}

QString TTestClientObject::GetName() const
{
    Touch("GetName");
    return FName;
}
QString TTestClientObject::GetPath() const
{
    Touch("GetPath");
    return FPath;
}
QString TTestClientObject::GetKind() const
{
    Touch("GetKind");
    return FKind;
}

// The root gives an empty text, so a direct child A becomes separator plus A. There is no Touch
// here, because Touch is for client calls and this also serves the event log.
QString TTestClientObject::AbsolutePath() const
{
    if (!FParent)
        return QString();
    return FParent->AbsolutePath() + ClientPath::kSeparator + FName;
}

// Names compare without regard to case, so two siblings that differ only in case count as
// duplicates in the checks before creation.
TTestClientObject* TTestClientObject::ChildNamed(const QString& name) const
{
    for (const auto& child : FChildren)
        if (child->FName.compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

// An empty list of steps returns this object itself, so callers that must not get it have to rule
// out an empty name first.
TTestClientObject* TTestClientObject::Walk(const QStringList& steps)
{
    TTestClientObject* node = this;
    for (const QString& step : steps) {
        node = node->ChildNamed(step);
        if (!node)
            return nullptr;
    }
    return node;
}

TTestClientObject* TTestClientObject::Resolve(const QString& nameOrPath)
{
    // Without this test an empty name could resolve to the object itself.
    if (nameOrPath.isEmpty())
        return nullptr;
    if (ClientPath::IsAbsolute(nameOrPath))
        return FTree->Find(nameOrPath);
    return Walk(ClientPath::Split(nameOrPath));
}

IClientObject* TTestClientObject::FindChild(const QString& nameOrPath)
{
    Touch("FindChild");
    return Resolve(nameOrPath);
}

// Builds the missing steps on the way and returns the last one. With steps A, B and no A yet, A is
// made with an empty kind and its absolute path, and B gets the given kind and reported path. An
// existing A is reused.
TTestClientObject* TTestClientObject::AddAt(const QStringList& steps, const QString& kind,
                                            const QString& reportedPath)
{
    TTestClientObject* node = this;
    for (int i = 0; i < steps.size(); ++i) {
        const bool last = i == steps.size() - 1;
        // The last step is created without looking for a namesake, so callers must check with Walk
        // beforehand or a duplicate arises.
        TTestClientObject* next = last ? nullptr : node->ChildNamed(steps[i]);
        if (!next) {
            const QString path =
                last ? reportedPath : node->AbsolutePath() + ClientPath::kSeparator + steps[i];
            node->FChildren.push_back(std::make_unique<TTestClientObject>(
                FTree, node, steps[i], last ? kind : QString(), path));
            // The object lives on the heap, so this pointer stays valid when the list of children
            // grows.
            next = node->FChildren.back().get();
        }
        node = next;
    }
    return node;
}

IClientObject* TTestClientObject::CreateChild(const TClientObjectCreate& args)
{
    Touch("CreateChild");
    auto* parent = args.Parent ? dynamic_cast<TTestClientObject*>(args.Parent) : this;
    if (!parent)
        parent = this;
    const QStringList steps = ClientPath::Split(args.Name);
    if (steps.isEmpty())
        throw EOleException(QStringLiteral("Не задано имя объекта"), TTestClientTree::kNameMissing);
    // A second object under the same name replaces nothing: the host refuses it.
    if (parent->Walk(steps))
        throw EOleException(QStringLiteral("Объект \"%1\" уже существует").arg(args.Name), TTestClientTree::kNameTaken);
    TTestClientObject* child = parent->AddAt(steps, args.Kind, args.Name);
    child->FParams = args.Params;
    child->FSelector = args.Selector;
    child->FReportsTo = this;
    FTree->Record({QStringLiteral("create"),
                   child->AbsolutePath(),
                   args.Kind,
                   args.Name,
                   args.Params,
                   args.Selector,
                   {}});
    if (FTree->OnCreateObject)
        FTree->OnCreateObject(child);
    return child;
}

// Strict: an object is not below itself.
bool TTestClientObject::IsBelow(const TTestClientObject* ancestor) const
{
    for (const TTestClientObject* p = FParent; p; p = p->FParent)
        if (p == ancestor)
            return true;
    return false;
}

bool TTestClientObject::RemoveChild(const QString& path)
{
    Touch("RemoveChild");
    TTestClientObject* child = Resolve(path);
    // An absolute path can lead anywhere in the tree, so this limits removal to real descendants
    // and excludes the object itself.
    if (!child || !child->IsBelow(this))
        return false;
    return FTree->Remove(child);
}

// Only the object that the child reports to may detach it. The child keeps its place in the tree
// and its reporting link, so deliverResult still reaches this window.
bool TTestClientObject::DetachChild(IClientObject* child)
{
    Touch("DetachChild");
    auto* object = dynamic_cast<TTestClientObject*>(child);
    if (!object || object->FRemoved || object->FReportsTo != this)
        return false;
    object->FDetached = true;
    FTree->Record({QStringLiteral("detach"), object->AbsolutePath(), {}, {}, {}, {}, {}});
    return true;
}

// Shares SetXML's path, so the log shows an "xml" event and a misuse is reported under the name
// SetXML.
void TTestClientObject::PutXML(const QString& xml)
{
    SetXML(xml);
}

void TTestClientObject::Show()
{
    Touch("Show");
    ++FShowCount;
    FTree->Record({QStringLiteral("show"), AbsolutePath(), {}, {}, {}, {}, {}});
}

IDocument* TTestClientObject::QueryDocument()
{
    Touch("QueryDocument");
    return FIsDocument ? this : nullptr;
}
IReference* TTestClientObject::QueryReference()
{
    Touch("QueryReference");
    return FIsReference ? this : nullptr;
}
// This and the two handler methods skip Touch, so they also work silently on a removed object.
IClientController* TTestClientObject::Controller()
{
    return FTree;
}
void TTestClientObject::SetNotifyHandler(INotifyHandler* handler)
{
    FHandler = handler;
}
INotifyHandler* TTestClientObject::NotifyHandler() const
{
    return FHandler;
}

QString TTestClientObject::GetXML() const
{
    Touch("GetXML");
    return FXML;
}

void TTestClientObject::SetXML(const QString& xml)
{
    Touch("SetXML");
    FXML = xml;
    FTree->Record({QStringLiteral("xml"), AbsolutePath(), {}, {}, {}, {}, xml});
}

// Closing only sets a flag and logs; the object stays in the tree until it is removed.
void TTestClientObject::Close()
{
    Touch("Close");
    FClosed = true;
    FTree->Record({QStringLiteral("close"), AbsolutePath(), {}, {}, {}, {}, {}});
}

bool TTestClientObject::CanClose()
{
    Touch("CanClose");
    FTree->Record({QStringLiteral("canclose"),
                   AbsolutePath(),
                   {},
                   {},
                   {},
                   {},
                   FCanClose ? QStringLiteral("1") : QStringLiteral("0")});
    return FCanClose;
}

qint64 TTestClientObject::LoadRecord(qint64 id, qint64 version)
{
    Touch("LoadRecord");
    // Logged before the failure is raised, so a failed load also shows in the events. Id 5 with
    // version 2 is logged as "5,2", and 2 is returned unless a version was preset.
    FTree->Record({QStringLiteral("loadrecord"),
                   AbsolutePath(),
                   {},
                   {},
                   {},
                   {},
                   QStringLiteral("%1,%2").arg(id).arg(version)});
    if (!FLoadFailure.isEmpty())
        throw EOleException(FLoadFailure, FLoadErrorCode);
    return FLoadVersionSet ? FLoadVersion : version;
}

// Searches nothing: it logs the request and returns the preset result. Fields "A;B" with the
// values 1 and 2 are logged as "A;B=1;2".
bool TTestClientObject::Locate(const QString& fieldNames, const Variant& values)
{
    Touch("Locate");
    QStringList texts;
    if (values.IsArray())
        for (int i = 0; i < values.ArrayCount(); ++i)
            texts << VarToStr(values.At(i));
    else
        texts << VarToStr(values);
    FTree->Record({QStringLiteral("locate"),
                   AbsolutePath(),
                   {},
                   {},
                   {},
                   {},
                   fieldNames + QLatin1Char('=') + texts.join(QLatin1Char(';'))});
    return FLocateResult;
}

Variant TTestClientObject::GetFieldValue(const QString& fieldName)
{
    Touch("GetFieldValue");
    // The lookup uses the upper-case name, so a value stored under a key with lower-case letters
    // is not found.
    auto it = FChosen.find(fieldName.toUpper());
    return it == FChosen.end() ? Variant::Null() : it->second;
}

bool TTestClientObject::ChooseOnlyRecord()
{
    Touch("ChooseOnlyRecord");
    return FRecordCount == 1;
}

// Moves the reporting link and ends a detachment, but leaves the object where it stands in the
// tree. A null owner or one of another class changes nothing.
void TTestClientObject::BindTo(IClientObject* owner)
{
    Touch("BindTo");
    if (auto* object = dynamic_cast<TTestClientObject*>(owner)) {
        FReportsTo = object;
        FDetached = false;
        FTree->Record(
            {QStringLiteral("bind"), AbsolutePath(), {}, {}, {}, {}, object->AbsolutePath()});
    }
}

// ---- the tree ----

TTestClientTree::TTestClientTree()
    : FRoot(std::make_unique<TTestClientObject>(this, nullptr, QString(), QString(),
                                                QStringLiteral("\\")))
{
}

TTestClientTree::~TTestClientTree() = default;

// Without a hook the failure is dropped, and callers continue with their fallback result.
void TTestClientTree::Fail(const QString& message) const
{
    if (OnFailure)
        OnFailure(message);
}

TTestClientObject* TTestClientTree::Find(const QString& absolutePath) const
{
    return FRoot->Walk(ClientPath::Split(absolutePath));
}

// An existing window is returned as it is, even when its kind differs. No event is logged, so
// setting up windows does not mix with the calls under test.
TTestClientObject* TTestClientTree::AddWindow(const QString& absolutePath, const QString& kind)
{
    const QStringList steps = ClientPath::Split(absolutePath);
    if (TTestClientObject* existing = FRoot->Walk(steps))
        return existing;
    return FRoot->AddAt(steps, kind,
                        QString(ClientPath::kSeparator) + steps.join(ClientPath::kSeparator));
}

IClientObject* TTestClientTree::CreateObject(const QString& kind, const QString& name,
                                             IClientObject* parent, const QString& params)
{
    // A null parent, or one of another class, means the root.
    auto* owner = parent ? dynamic_cast<TTestClientObject*>(parent) : FRoot.get();
    if (!owner)
        owner = FRoot.get();
    owner->Touch("CreateObject");
    const QString relative = ClientPath::Join(kind, name);
    // Unique among the parent's children only: another parent may hold the same.
    if (owner->Walk(ClientPath::Split(relative)))
        throw EOleException(QStringLiteral("Объект \"%1\" уже существует").arg(relative), kNameTaken);
    TTestClientObject* object = owner->AddAt(ClientPath::Split(relative), kind, relative);
    object->FParams = params;
    object->FReportsTo = owner;
    // The key leaves out the owner, so objects of the same kind and name under different parents
    // share it.
    FFiled.emplace((QString(ClientPath::kSeparator) + relative).toLower(), object);
    Record({QStringLiteral("create"), object->AbsolutePath(), kind, name, params, {}, {}});
    // Runs last, when the object is filed and logged, so the hook can find it and events it causes
    // follow the "create" event.
    if (OnCreateObject)
        OnCreateObject(object);
    return object;
}

// Of objects filed under one key the newest wins. If two windows each hold the same kind and name,
// the second is returned; once it is removed, the first is found again.
IClientObject* TTestClientTree::FindObject(const QString& path)
{
    const auto [first, last] =
        FFiled.equal_range((QString(ClientPath::kSeparator) + ClientPath::Split(path).join(ClientPath::kSeparator)).toLower());
    if (first != last)
        return std::prev(last)->second;   // equal keys keep their order of filing
    return ClientPath::IsAbsolute(path) ? Find(path) : nullptr;
}

bool TTestClientTree::RemoveObject(const QString& path)
{
    // The cast holds because both ways through FindObject yield this tree's own objects.
    auto* object = static_cast<TTestClientObject*>(FindObject(path));
    return object && Remove(object);
}

// Takes the whole subtree out of the filing and marks it removed. Entries are matched by object,
// not by key, so a namesake under another parent stays filed.
void TTestClientTree::Forget(TTestClientObject* object)
{
    for (auto it = FFiled.begin(); it != FFiled.end();)
        it = it->second == object ? FFiled.erase(it) : std::next(it);
    object->FRemoved = true;
    for (const auto& child : object->FChildren)
        Forget(child.get());
}

bool TTestClientTree::Remove(TTestClientObject* object)
{
    TTestClientObject* parent = object->FParent;
    // The root has no parent and cannot be removed; a second removal is refused too.
    if (!parent || object->FRemoved)
        return false;
    // One event covers the subtree; descendants are marked without events of their own.
    Record({QStringLiteral("remove"), object->AbsolutePath(), {}, {}, {}, {}, {}});
    Forget(object);
    auto& siblings = parent->FChildren;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [object](const auto& c) { return c.get() == object; });
    // Ownership must move before the erase, which would otherwise destroy the object while callers
    // may still hold pointers to it. Its children go with it.
    FRemoved.push_back(std::move(*it));
    siblings.erase(it);
    return true;
}

// The handler sets the result through the reference; it stays 0 when the handler leaves it alone
// or there is none.
uint16_t TTestClientTree::notify(IClientObject* target, IClientObject* sender, uint32_t code,
                                 const Variant& data)
{
    uint16_t processed = 0;
    INotifyHandler* handler = target ? target->NotifyHandler() : nullptr;
    if (!handler) {
        Fail(QStringLiteral("event %1 has no window to go to").arg(code));
        return processed;
    }
    handler->NotifyEvent(sender, code, data, processed);
    return processed;
}

// Sends the result to the window set by CreateChild, CreateObject or BindTo, with the child as
// sender. A removed child or one without such a window is reported and gives 0.
uint16_t TTestClientTree::deliverResult(IClientObject* child, uint32_t code, const Variant& data)
{
    auto* object = dynamic_cast<TTestClientObject*>(child);
    if (!object || object->IsRemoved() || !object->ReportsTo()) {
        Fail(QStringLiteral("the result of %1 has no window to go to")
                 .arg(object ? object->FPath : QStringLiteral("?")));
        return 0;
    }
    return notify(object->ReportsTo(), child, code, data);
}

QStringList TTestClientTree::EventLines() const
{
    QStringList lines;
    // Only the operation and the path go in; kind, parameters and texts have to be read from the
    // events themselves.
    for (const TClientObjectEvent& e : FEvents)
        lines << e.Op + QLatin1Char(' ') + e.Path;
    return lines;
}
