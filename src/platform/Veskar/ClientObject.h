#pragma once
// The host's object model: each window has a node (IClientObject) in the host's
// tree of client objects; documents and references are views of a node; windows
// receive the host's notifications through INotifyHandler.
//
// Paths: "\" is the only separator ("/" is part of a name). A path with a
// leading "\" is absolute; any other path is relative to the object asked. An
// object the module creates reports, as GetPath(), exactly the path it was
// created under relative to the creating object; windows the host creates carry
// absolute paths ("\EXPBUDGETEDITOR\Lines").

#include "rtl/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class IClientObject;
class IDocument;
class IReference;
class IClientController;

// Event codes of NotifyEvent.
constexpr uint32_t NE_CHILD_RESULT = 0;     // a child window reports its result; Sender is the child
constexpr uint32_t NE_NEW_PARAMS = 4;       // new NAME=VALUE parameters in Data
constexpr uint32_t NE_DOCUMENT_CHANGED = 5; // a document changed; Data holds its ID, may be empty
constexpr uint32_t NE_REFRESH = 8;
// Processed: any non-zero value reads as handled; handlers set this one.
constexpr uint16_t kProcessed = 0xFFFF;

class INotifyHandler
{
public:
    virtual ~INotifyHandler() = default;
    virtual void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) = 0;
};

// One creation call; the Parts' three routes are thin wrappers over it.
struct TClientObjectCreate
{
    QString Kind;                    // "LINEGROUP", "DIRECTION", an editor class, ...
    QString Name;                    // the child's name; may be a whole path text ("LineFrame/LineGroupRef")
    IClientObject* Parent = nullptr; // nullptr: the object asked
    QString Params;                  // NAME=VALUE text
    QString Selector;                // "LINEGROUPS", "MEMGROUPS" or empty
};

class IClientObject
{
public:
    virtual ~IClientObject() = default;

    virtual QString GetName() const = 0;
    virtual QString GetPath() const = 0;
    virtual QString GetKind() const = 0;

    // nullptr when there is none.
    virtual IClientObject* FindChild(const QString& nameOrPath) = 0;
    virtual IClientObject* CreateChild(const TClientObjectCreate& args) = 0;
    // False when there is no such child.
    virtual bool RemoveChild(const QString& path) = 0;
    // The child stops reporting to this object's window; it stays in the tree.
    virtual bool DetachChild(IClientObject* child) = 0;

    // Hands the object its XML text.
    virtual void PutXML(const QString& xml) = 0;
    virtual void Show() = 0;

    virtual IDocument* QueryDocument() = 0;
    virtual IReference* QueryReference() = 0;
    // The host controller that creates and files objects; never nullptr.
    virtual IClientController* Controller() = 0;

    // The window behind the node, which the host notifies.
    virtual void SetNotifyHandler(INotifyHandler* handler) = 0;
    virtual INotifyHandler* NotifyHandler() const = 0;
};

class IDocument
{
public:
    virtual ~IDocument() = default;
    virtual QString GetXML() const = 0;
    virtual void SetXML(const QString& xml) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual bool CanClose() = 0;
    // Loads a record by ID and version; answers the version loaded. Raises EOleException.
    virtual qint64 LoadRecord(qint64 id, qint64 version) = 0;
};

class IReference
{
public:
    virtual ~IReference() = default;
    // One field and value, or ";"-joined names with a variant array of values.
    virtual bool Locate(const QString& fieldNames, const Variant& values) = 0;
    // Shows the reference for a choice; the pick comes back as event 0.
    virtual void Show() = 0;
    // A field of the chosen record; Null when there is no such field or no choice.
    virtual Variant GetFieldValue(const QString& fieldName) = 0;
    // Binds the reference to the object whose window receives the pick.
    virtual void BindTo(IClientObject* owner) = 0;
    // When the reference offers exactly one record, makes it the chosen one
    // without showing anything and answers true; a host that cannot tell says false.
    virtual bool ChooseOnlyRecord() { return false; }
};

class IClientController
{
public:
    virtual ~IClientController() = default;
    // Creates the object under parent at "<kind>\<name>" and files it under "\<kind>\<name>".
    virtual IClientObject* CreateObject(const QString& kind, const QString& name, IClientObject* parent, const QString& params) = 0;
    virtual IClientObject* FindObject(const QString& path) = 0;
    virtual bool RemoveObject(const QString& path) = 0;
};

namespace ClientPath {
constexpr QChar kSeparator = QLatin1Char('\\');
inline bool IsAbsolute(const QString& path) { return path.startsWith(kSeparator); }
// The names along a path; empty steps ("a\\b", a trailing "\") are dropped.
inline QStringList Split(const QString& path) { return path.split(kSeparator, Qt::SkipEmptyParts); }
inline QString Join(const QString& head, const QString& tail)
{
    return head.isEmpty() ? tail : tail.isEmpty() ? head : head + kSeparator + tail;
}
}

namespace ClientObjects {
// The reference route: a child reference window of obj, bound to obj (the
// activation that makes its pick come back to obj's window).
IReference* OpenReference(IClientObject* obj, const QString& referenceName, const QString& childName, const QString& params,
                          const QString& selector = QString());
// The child's IReference, or nullptr when there is no child or it is no reference.
IReference* FindReference(IClientObject* obj, const QString& nameOrPath);
IDocument* FindDocument(IClientObject* obj, const QString& nameOrPath);
}
