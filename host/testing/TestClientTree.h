#pragma once
// The test host's client-object tree: a recording stand-in for the host's object
// model. Every create, XML hand-over, show, close and removal is logged in order;
// a test answers for the user by setting a reference's chosen record and
// delivering the child's result to the window that opened it.
//
// Removed objects are kept (flagged) until the tree dies, so a window that still
// holds one gets a recorded failure, not a crash.

#include "Veskar/ClientObject.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TTestClientTree;

struct TClientObjectEvent {
    QString Op;       // "create", "xml", "show", "close", "canclose", "remove", "detach", "locate",
                      // "loadrecord", "bind"
    QString Path;     // the object's absolute place in the tree
    QString Kind;     // create: the kind
    QString Name;     // create: the name as given
    QString Params;   // create: the parameter text
    QString Selector; // create: the selector
    QString Text;     // xml: the text; locate: "fields=values"; loadrecord: "id,version"
};

class TTestClientObject final : public IClientObject, public IDocument, public IReference {
public:
    TTestClientObject(TTestClientTree* tree, TTestClientObject* parent, QString name, QString kind,
                      QString path);
    ~TTestClientObject() override;

    // IClientObject
    QString GetName() const override;
    QString GetPath() const override;
    QString GetKind() const override;
    IClientObject* FindChild(const QString& nameOrPath) override;
    IClientObject* CreateChild(const TClientObjectCreate& args) override;
    bool RemoveChild(const QString& path) override;
    bool DetachChild(IClientObject* child) override;
    void PutXML(const QString& xml) override;
    void Show() override;
    IDocument* QueryDocument() override;
    IReference* QueryReference() override;
    IClientController* Controller() override;
    void SetNotifyHandler(INotifyHandler* handler) override;
    INotifyHandler* NotifyHandler() const override;

    // IDocument
    QString GetXML() const override;
    void SetXML(const QString& xml) override;
    void Close() override;
    bool CanClose() override;
    qint64 LoadRecord(qint64 id, qint64 version) override;

    // IReference
    bool Locate(const QString& fieldNames, const Variant& values) override;
    Variant GetFieldValue(const QString& fieldName) override;
    void BindTo(IClientObject* owner) override;
    // True when the test said the reference offers one record (its chosen fields).
    bool ChooseOnlyRecord() override;

    // Test side.
    QString AbsolutePath() const;
    const QString& Params() const { return FParams; }
    const QString& Selector() const { return FSelector; }
    TTestClientObject* Parent() const { return FParent; }
    // The window the object reports to (its creator, or the object it was bound to).
    TTestClientObject* ReportsTo() const { return FDetached ? nullptr : FReportsTo; }
    int ChildCount() const { return int(FChildren.size()); }
    TTestClientObject* Child(int index) const { return FChildren.at(size_t(index)).get(); }
    bool IsRemoved() const { return FRemoved; }
    bool IsClosed() const { return FClosed; }
    int ShowCount() const { return FShowCount; }

    void SetSupports(bool document, bool reference)
    {
        FIsDocument = document;
        FIsReference = reference;
    }
    void SetCanClose(bool value) { FCanClose = value; }
    void SetChosenField(const QString& field, const Variant& value)
    {
        FChosen[field.toUpper()] = value;
    }
    void ClearChosen() { FChosen.clear(); }
    // How many records the reference offers; unset (-1): the host does not say.
    void SetRecordCount(int value) { FRecordCount = value; }
    void SetLocateResult(bool value) { FLocateResult = value; }
    // LoadRecord answers this version (the one asked when unset), or raises
    // EOleException with the code when a failure is scripted.
    void SetLoadRecordAnswer(qint64 version)
    {
        FLoadVersion = version;
        FLoadVersionSet = true;
    }
    void SetLoadRecordFailure(const QString& message, int errorCode)
    {
        FLoadFailure = message;
        FLoadErrorCode = errorCode;
    }

private:
    friend class TTestClientTree;
    void Touch(const char* op) const;
    TTestClientObject* ChildNamed(const QString& name) const;
    TTestClientObject* Walk(const QStringList& steps);
    TTestClientObject* Resolve(const QString& nameOrPath);
    // Creates the object at relative path, intermediate nodes as plain objects.
    TTestClientObject* AddAt(const QStringList& steps, const QString& kind,
                             const QString& reportedPath);
    bool IsBelow(const TTestClientObject* ancestor) const;

    TTestClientTree* FTree;
    TTestClientObject* FParent;
    TTestClientObject* FReportsTo = nullptr;
    QString FName;
    QString FKind;
    QString FPath;
    QString FParams;
    QString FSelector;
    QString FXML;
    INotifyHandler* FHandler = nullptr;
    std::vector<std::unique_ptr<TTestClientObject>> FChildren;
    std::map<QString, Variant> FChosen;
    bool FIsDocument = true;
    bool FIsReference = true;
    bool FCanClose = true;
    bool FLocateResult = true;
    int FRecordCount = -1;
    bool FRemoved = false;
    bool FDetached = false;
    bool FClosed = false;
    int FShowCount = 0;
    qint64 FLoadVersion = 0;
    bool FLoadVersionSet = false;
    QString FLoadFailure;
    int FLoadErrorCode = 0;
};

class TTestClientTree final : public IClientController {
public:
    // The codes of the host's refusals (EOleException): HRESULTs of their own,
    // so that none reads as -1 or -2, "the record was deleted by another user".
    static constexpr int kNameTaken = int(0x800700B7);     // an object of that name is already there
    static constexpr int kNameMissing = int(0x80070057);   // no name given

    TTestClientTree();
    ~TTestClientTree() override;

    // IClientController
    IClientObject* CreateObject(const QString& kind, const QString& name, IClientObject* parent,
                                const QString& params) override;
    IClientObject* FindObject(const QString& path) override;
    bool RemoveObject(const QString& path) override;

    TTestClientObject* Root() const { return FRoot.get(); }
    // A window the host creates: an absolute path such as "\EXPBUDGETEDITOR\Lines".
    TTestClientObject* AddWindow(const QString& absolutePath, const QString& kind = QString());
    // The live object at an absolute path, or nullptr.
    TTestClientObject* Find(const QString& absolutePath) const;

    // Sends NotifyEvent(child, code, data) to the window the child reports to;
    // returns Processed as the handler left it (0 when nobody listened).
    uint16_t deliverResult(IClientObject* child, uint32_t code, const Variant& data = Variant());
    // Sends NotifyEvent(sender, code, data) to target's window.
    uint16_t notify(IClientObject* target, IClientObject* sender, uint32_t code,
                    const Variant& data = Variant());

    const std::vector<TClientObjectEvent>& Events() const { return FEvents; }
    // "op path" lines, for compact assertions.
    QStringList EventLines() const;
    void ClearEvents() { FEvents.clear(); }

    // Misuse (calls on removed objects, results nobody receives); the host
    // forwards them to its failure hook.
    std::function<void(const QString&)> OnFailure;
    // Runs on every object made (CreateObject or a child's CreateChild), so a
    // test can script it first.
    std::function<void(TTestClientObject*)> OnCreateObject;

private:
    friend class TTestClientObject;
    void Record(TClientObjectEvent event) { FEvents.push_back(std::move(event)); }
    void Fail(const QString& message) const;
    bool Remove(TTestClientObject* object);
    void Forget(TTestClientObject* object);

    std::unique_ptr<TTestClientObject> FRoot;
    std::vector<std::unique_ptr<TTestClientObject>> FRemoved;
    // The controller's "\kind\name", lower case; names are unique only among
    // one parent's children, so a path may be filed more than once (the latest
    // live object answers).
    std::multimap<QString, TTestClientObject*> FFiled;
    std::vector<TClientObjectEvent> FEvents;
};
