#pragma once
// TfrEditableExpBudgetLines: the adjustment lines frame as a local editor. Every
// change stays in the frame's row store until the owner saves it (OnServerSave);
// the frame never writes to the server itself. It adds a register of editable
// fields with a chain of change handlers per field, soft deletion through the
// local DELETED flag, insertion and update of lines from XML elements with hooks
// before and after each change, the host's editor windows, a partner frame that
// mirrors every change, and copy and paste of lines.
//
// Source files: EditableExpBudgetLines_Frame.cpp (components, fields and their
// chains, grid editing, actions, save), EditableExpBudgetLines_Rows.cpp (insert,
// update, delete, undelete, mirroring, the host editors),
// EditableExpBudgetLines_Clipboard.cpp (copy and paste).

#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"

#include <QHash>
#include <QSet>

#include "ui_EditableExpBudgetLines_Frame.h"

class TfrEditableExpBudgetLines;

using TAttributesEvent = std::function<void(TComponent* Sender, TStrings* Attributes)>;
using TUpdateRowNotifyEvent = std::function<void(int RecordIndex)>;
using TPrepareXMLNotifyEvent = std::function<void(IXMLDOMElement& xml)>;
using TEditableFieldNotifyEvent = std::function<void(TNDataSet* DataSet, TField* Field, bool& AllowEdit)>;
using TFieldNotifyEvent = std::function<void(TField* Field)>;

enum TOverExistedMode { oemReplace, oemAdd };

// One link of a field's chain of change handlers. Change runs the rest of the
// chain first, so the handlers work from the tail to the head.
class TFieldChangeHandler
{
public:
    explicit TFieldChangeHandler(TfrEditableExpBudgetLines* AFrame, TFieldChangeHandler* AHandler = nullptr)
        : FFrame(AFrame), FNextHandler(AHandler) {}
    virtual ~TFieldChangeHandler() = default;
    TFieldChangeHandler(const TFieldChangeHandler&) = delete;
    TFieldChangeHandler& operator=(const TFieldChangeHandler&) = delete;

    virtual void Change(TfrEditableExpBudgetLines* Sender, TField* Field);

    TfrEditableExpBudgetLines* Frame() const { return FFrame; }
    TFieldChangeHandler* NextHandler() const { return FNextHandler; }
    void SetNextHandler(TFieldChangeHandler* Handler) { FNextHandler = Handler; }

private:
    TfrEditableExpBudgetLines* FFrame;
    TFieldChangeHandler* FNextHandler;
};

// The field's own OnChange of before its registration, at the tail of the chain.
class TDBChangeHandler : public TFieldChangeHandler
{
public:
    TDBChangeHandler(TfrEditableExpBudgetLines* AFrame, TFieldNotifyEvent ADBHandler)
        : TFieldChangeHandler(AFrame), FDBHandler(std::move(ADBHandler)) {}
    TDBChangeHandler(TfrEditableExpBudgetLines* AFrame, TFieldChangeHandler* AHandler, TFieldNotifyEvent ADBHandler)
        : TFieldChangeHandler(AFrame, AHandler), FDBHandler(std::move(ADBHandler)) {}
    void Change(TfrEditableExpBudgetLines* Sender, TField* Field) override;

private:
    TFieldNotifyEvent FDBHandler;
};

class TfrEditableExpBudgetLines : public TfrExpBudgetLines, protected Ui::TfrEditableExpBudgetLines
{
    Q_OBJECT
public:
    explicit TfrEditableExpBudgetLines(TComponent* owner, QWidget* parent = nullptr);
    ~TfrEditableExpBudgetLines() override;
    QString ClassName() const override { return QStringLiteral("TfrEditableExpBudgetLines"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- components
    TStringField* cdsLinesDELETED = nullptr;
    TAction* SaveAction = nullptr;
    TAction* CancelAction = nullptr;
    TAction* NewAction = nullptr;
    TAction* NewCopyAction = nullptr;
    TAction* EditAction = nullptr;
    TAction* DeleteAction = nullptr;

    // ---- overrides
    void SetReadOnly(bool value) override;
    void RefreshData() override;
    bool LocateFirstLinkedRow() override;
    void Init(TStdCustomForm* AForm, IClientObject* AObj, const QString& AParams) override;
    void Refresh() override;
    void GridExit(TComponent* Sender) override;
    void LinesDataStoreIndexViolation(TNIndexDef* Index, TNIndexViolationAction& Action) override;

    // ---- new virtual operations, in slot order
    virtual void GetEditXMLData(IXMLDOMElement& xml);
    virtual void AddEditableField(TField* Field);
    virtual void RemoveEditableField(TField* Field);
    virtual TFieldChangeHandler* CreateFieldChangeHandler(TField* Field);
    virtual void FieldChange(TField* Field);
    // Where descendants fill a store that has no provider.
    virtual void LoadData() {}
    virtual QString GetNewEditorName() const;
    virtual QString GetEditorName() const;
    virtual void GetNewLineAttributes(TStrings* Attributes);
    virtual void GetEditLineAttributes(TStrings* Attributes);
    virtual void AfterInsertRow(int RecordIndex);
    virtual void BeforeInsertRow(IXMLDOMElement& xml);
    virtual void AfterUpdateRow(int RecordIndex);
    virtual void BeforeUpdateRow(IXMLDOMElement& xml, int RecordIndex);
    virtual void BeforeDeleteRow(int) {}
    virtual void AfterDeleteRow(int RecordIndex);
    virtual void BeforeUndeleteRow(int) {}
    virtual void AfterUndeleteRow(int) {}
    virtual QString GetIndexFields() const;
    virtual bool IsColEnterAsTab(const QString& FieldName) const;
    virtual bool ConfirmLoseData(const QString& Msg);
    virtual void InternalCopy(IXMLDOMElement& Target);
    virtual void InternalPaste(const IXMLDOMElement& Source);
    virtual IXMLDOMElement InternalCopyLine(int RecordIndex);
    virtual int InternalPasteLine(IXMLDOMElement Line);
    virtual Variant GetKeyValues(const IXMLDOMElement& xml) const;
    // Writes a pasted line's editable amounts into Stored, the stored row's
    // element that then updates the row: replaced or added by OverExistedMode.
    virtual void PasteAmounts(const IXMLDOMElement& Line, IXMLDOMElement& Stored, int RecordIndex);
    virtual void ServerSave();
    virtual void Save();
    virtual void Cancel();
    virtual int InsertRow(IXMLDOMElement xml);
    virtual void UpdateRow(IXMLDOMElement xml);
    virtual bool DeleteRow();
    virtual void HandleEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed);
    virtual void LinkEdit(TfrEditableExpBudgetLines* aFrame);
    virtual void UnlinkEdit();

    void UnDeleteRow(int RecordIndex);

    // ---- the register of editable fields and their chains
    TField* GetEditableField(const TField* Field) const;
    void SetEditableField(const TField* Field, TField* Value);
    TField* GetEditableFieldByName(const QString& Name) const;
    void SetEditableFieldByName(const QString& Name, TField* Value);
    TFieldChangeHandler* GetFieldChangeHandler(const TField* Field) const;
    // Puts Value (with whatever tail it carries) at the head of the field's chain.
    void SetFieldChangeHandler(const TField* Field, TFieldChangeHandler* Value);
    // Takes ownership of an object of the frame's handler chains.
    template <class T>
    T* AddToScrap(T* Object)
    {
        FScrap.push_back(std::shared_ptr<void>(Object, [](void* p) { delete static_cast<T*>(p); }));
        return Object;
    }

    // ---- properties
    const QString& EditClientObjectName() const { return FEditClientObjectName; }
    void SetEditClientObjectName(const QString& Value);
    const QString& EditClientObjectParams() const { return FEditClientObjectParams; }
    void SetEditClientObjectParams(const QString& Value) { FEditClientObjectParams = Value; }
    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool Value);
    bool IsModified() const { return FModified; }
    void SetModified(bool Value);
    bool ShowDeleted() const { return FShowDeleted; }
    void SetShowDeleted(bool Value);
    // The ';'-separated fields that identify one line across partner frames, in
    // pasted lines and in line XML; GetIndexFields until the owner sets them.
    QString KeyFields() const { return FKeyFields.isEmpty() ? GetIndexFields() : FKeyFields; }
    void SetKeyFields(const QString& Value) { FKeyFields = Value; }
    TOverExistedMode OverExistedMode() const { return FOverExistedMode; }
    void SetOverExistedMode(TOverExistedMode Value) { FOverExistedMode = Value; }
    bool IsPaste() const { return FIsPaste; }
    TfrEditableExpBudgetLines* EditLinkFrame() const { return FEditLinkFrame; }
    void EditLinkLock() { ++FEditLinkLocker; }
    void EditLinkUnLock() { --FEditLinkLocker; }
    bool GetEditLinkLocked() const { return FEditLinkLocker > 0; }
    int DeletedFieldIndex() const { return FDeletedFieldIndex; }
    bool CanEditField(TNDataSet* DataSet, TField* Field);

    // ---- owner events
    THostEvent<TAttributesEvent> OnGetNewLineAttributes{this};
    THostEvent<TAttributesEvent> OnGetEditLineAttributes{this};
    THostEvent<TUpdateRowNotifyEvent> OnAfterInsertRow{this};
    THostEvent<TUpdateRowNotifyEvent> OnAfterUpdateRow{this};
    THostEvent<TUpdateRowNotifyEvent> OnAfterDeleteRow{this};
    THostEvent<TPrepareXMLNotifyEvent> OnBeforeInsertRow{this};
    THostEvent<TPrepareXMLNotifyEvent> OnBeforeUpdateRow{this};
    THostEvent<TNotifyEvent> OnServerSave{this};
    THostEvent<TNotifyEvent> OnModified{this};
    THostEvent<TEditableFieldNotifyEvent> OnCanEditField{this};

    // ---- rows and the host editors
    void DoDelete() { SetModified(DeleteRow()); }
    // The index of the deleted row with the element's line key; -1 when none.
    int FindRowInDeleted(const IXMLDOMElement& xml);
    void InsertRowFromDoc(IDocument* Doc);
    void UpdateRowFromDoc(IDocument* Doc);
    void GetNewXMLData(IXMLDOMElement& xml);
    void DestroyEditForms();

    // ---- published handlers
    void SaveActionExecute(TComponent* Sender);
    void CancelActionExecute(TComponent* Sender);
    void NewActionExecute(TComponent* Sender);
    void NewCopyActionExecute(TComponent* Sender);
    void EditActionExecute(TComponent* Sender);
    void DeleteActionExecute(TComponent* Sender);
    void SaveActionUpdate(TComponent* Sender);
    virtual void NewActionUpdate(TComponent* Sender);
    void NewCopyActionUpdate(TComponent* Sender);
    void EditActionUpdate(TComponent* Sender);
    void DeleteActionUpdate(TComponent* Sender);
    void GridColEnter(TComponent* Sender);
    void GridEnter(TComponent* Sender);
    void GridDblClick(TComponent* Sender);
    void GridKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    virtual void GridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                                   TGridDrawState State);
    void cdsLinesFilter(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept);
    void cdsLinesAfterInsert(TNDataSet* DataSet);
    void cdsLinesAfterDelete(TNDataSet* DataSet);

    // Writes one cell of a store row (null text: Null).
    void WriteCell(int RecordIndex, int FieldIndex, const QString& Text);

protected:
    // The record index in the partner's store of the row with this row's key; -1 when none.
    int PartnerRecordOf(int RecordIndex) const;
    // Positions cdsLines on a store record; false when the record is not shown.
    bool GotoRecord(int RecordIndex);
    // The record of the store row with these key values (full key, no locate
    // options); -1 when none. Shown rows only when ShownOnly.
    int FindKeyRecord(const QString& Fields, const QStringList& Values, bool ShownOnly);
    // The values of the key fields, as the store row holds them.
    QStringList RowKeyValues(int RecordIndex, const QString& Fields) const;
    // The record of the current row of cdsLines; -1 when none.
    int CurrentRecord() const { return cdsLines->RecordIndex(); }

    bool FIsPaste = false;

private:
    // The records the running paste made: no lines of the document yet, so
    // their status does not stop a twin further on in the paste.
    QSet<int> FPastedNewRecords;
    // A key search's fields and index, resolved once per paste (KeyLookup).
    struct TKeyLookup
    {
        QString Fields;
        std::vector<int> FieldIndexes;   // empty: a field is missing
        TNIndexDef* Index = nullptr;
    };
    std::vector<TKeyLookup> FPasteKeyLookups;
    QString FPasteIndexFields;
    QStringList FPasteIndexFieldNames;
    TNIndexDef* FPasteLineKey = nullptr;   // the unique line key, once found
    QString FPasteKeyFields;
    QStringList FPasteKeyFieldNames;
    QStringList FPasteAmountFields;
    bool FPasteLookupsKept = false;
    // The record the paste's check found for the line now pasted (-1: search;
    // kPasteNoLine: no shown line has the key).
    static constexpr int kPasteNoLine = -2;
    int FPasteFoundRecord = -1;
    // For a new line whose key no line before it in the paste had: the row of
    // the key as the check found it (-1: none), which FindRowInDeleted takes
    // rather than searching; kPasteSearch otherwise.
    static constexpr int kPasteSearch = -2;
    int FPasteKeyRow = kPasteSearch;
    // The stored line the check built and checked for that record, with the
    // pasted amounts, while no line before has changed the record (else null).
    IXMLDOMElement FPasteStoredLine;
    // The element UpdateRecord writes without checking it again.
    IXMLDOMElement FPasteCheckedLine;
    TKeyLookup KeyLookup(const QString& Fields);
    void PasteLines(const IXMLDOMElement& Source);
    QStringList IndexFieldNames() const;
    // The editable currency and BCD fields, whose amounts a paste writes.
    QStringList EditableAmountFields() const;
    void CreateEditActions();
    void RestoreRow(int RecordIndex, const IXMLDOMElement& xml);
    // UpdateRow on a given record, whether or not the filtered view shows it.
    void UpdateRecord(int RecordIndex, IXMLDOMElement xml, bool MirrorToPartner);
    // Bad input is refused before anything changes: a missing key field (when
    // RequireKey), an attribute that names no field or a field named twice, a
    // value the store would not take into its field (read by the store's own
    // conversion). An attribute naming its field in other letters is given the
    // field's own name, as the store reads it.
    void CheckRowXML(const IXMLDOMElement& xml, bool RequireKey) const;
    // The stored row as a TEMP_LINE element in the pasted line's document.
    IXMLDOMElement StoredLine(const IXMLDOMElement& Line, int RecordIndex) const;
    // Writes NAME=VALUE lines as attributes.
    void SetAttributes(IXMLDOMElement& xml, const TStrings& Attributes);
    // Runs fn with this frame's edit link locked.
    void Mirror(const std::function<void()>& fn);
    IClientObject* FindEditor(const QString& Name) const;
    // The root of an editor's XML: an element named EditClientObjectName.
    IXMLDOMElement NewEditorElement() const;
    // Creates the editor object of the kind EditClientObjectName, hands it xml and shows it.
    IDocument* OpenEditor(const QString& Name, const IXMLDOMElement& xml);
    void CloseEditor(const QString& Name);

    QString FEditClientObjectName;
    bool FAllowChange = true;
    bool FModified = false;
    QHash<QString, TField*> FEditableFields;                 // upper-case name -> field
    QHash<QString, TFieldChangeHandler*> FFieldChangeHandlers;
    int FDeletedFieldIndex = -1;
    bool FShowDeleted = false;
    QString FKeyFields;
    QString FEditClientObjectParams;
    TfrEditableExpBudgetLines* FEditLinkFrame = nullptr;
    int FEditLinkLocker = 0;
    TOverExistedMode FOverExistedMode = oemReplace;
    std::vector<std::shared_ptr<void>> FScrap;
    // Attributes the frame put into its editors' XML that name no store field:
    // an editor's answer may carry them back.
    QSet<QString> FForeignAttributes;
    // The field of the attribute name a checked element last had at each place:
    // lines of one kind name their attributes alike, so each name is looked up
    // once. Lines with a key (pasted, inserted) and stored lines apart.
    struct TAttributeNames
    {
        struct TSeen
        {
            QByteArray Name;
            int Field = -1;             // -1: no field of the store
            bool OwnSpelling = false;   // the name as the field spells it
        };
        std::vector<TSeen> Seen;
        int FieldCount = -1;   // fields are only ever added: more drop what was seen
        const TSeen& At(size_t Place, QByteArrayView Name, const TNFieldData& Fields);
    };
    mutable TAttributeNames FLineNames;
    mutable TAttributeNames FStoredLineNames;
};
