#pragma once
// The framework's lines frame of a document: a grid over the lines data set
// whose every line is edited in a child editor window that the host opens.
//
// The round trip: New, NewCopy and Edit create a child object of the kind the
// frame was given ("<frame>_New" or "<frame>_Edit" under the window's client
// object), hand it the line's element (the current row's fields as
// attributes, DocAction "Insert", "InsertCopy" or none, then the window's
// OnPrepareEditorXml), and show it. When the child reports its result (event
// 0), the element read from its document becomes a new row or replaces the
// edited one, and the after-add or after-update event runs. A row the data set
// refuses (a unique index) is not taken and the error goes on.

#include "Veskar/StdFrame.h"
#include "xml/XmlDom.h"

#include <functional>

class QFrame;
class QToolButton;
class TAction;
class TActionList;
class TDataSource;
class TNDBGrid;
class TNDataSet;
class TPopupMenu;

class Tfr_List : public TStdFrame {
    Q_OBJECT
public:
    explicit Tfr_List(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("Tfr_List"); }

    TNDBGrid* const Grid;
    TDataSource* const DataSource;
    TActionList* const ActionList;
    // Consecutive members, in this order.
    TAction* const EditAction;
    TAction* const NewAction;
    TAction* const NewCopyAction;
    TAction* const DeleteAction;
    TPopupMenu* const PopupMenu;
    QToolButton* const btn_User1;
    QToolButton* const btn_User2;
    QFrame* const UserSeparator;

    // FrameParams: "EDITOR=<kind of the line editor>" and further NAME=VALUE
    // pairs handed to it; KeyField and VersionField name the lines' key.
    void Init(const QString& FrameParams, IClientObject* Obj,
              const QString& KeyField = QStringLiteral("ID"),
              const QString& VersionField = QStringLiteral("VERSION"));
    TNDataSet* DataSet() const;
    // Read-only: no line can be added, copied, deleted or taken back from an
    // editor; Edit opens the line for viewing.
    void SetReadOnly(bool value) override;

    void EditActionExecute();
    void NewActionExecute();
    void NewCopyActionExecute();
    void DeleteActionExecute();
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                     uint16_t& Processed) override;

    THostEvent<void(Tfr_List* Sender)> OnAfterAddRow{this};
    THostEvent<void(Tfr_List* Sender)> OnAfterUpdateRow{this};
    THostEvent<void(Tfr_List* Sender)> OnAfterDeleteRow{this};
    // The window completes the element before the editor gets it.
    THostEvent<void(Tfr_List* Sender, IXMLDOMElement& Element)> OnPrepareEditorXml{this};

private:
    enum class TMode { None, New, Edit };
    void OpenEditor(TMode Mode, const QString& DocAction, bool WithRow);
    void TakeResult(IClientObject* Sender);
    void UpdateActions();

    IClientObject* FObj = nullptr;
    QString FEditorKind;
    QString FEditorParams;
    QString FKeyField = QStringLiteral("ID");
    QString FVersionField = QStringLiteral("VERSION");
    TMode FMode = TMode::None;
    IClientObject* FEditor = nullptr;
    int FEditedRecord = -1;
};
