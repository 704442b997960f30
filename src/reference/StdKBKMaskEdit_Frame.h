#pragma once
// The KBK mask editor: one mask editor per classification segment, each laid
// out by its segment's code mask. A mask is a text of digits, "*" (any
// character here) and "-" (this part of the segment absent). The frame pads
// and checks what the user types, checks typed full codes against the
// segment's dictionary, and keeps the rule element RULEXML and the rule built
// from the eight masks. The dialog TfrmStdKBKMaskEdit embeds it.

#include "Veskar/StdFrame.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

#include "ui_StdKBKMaskEdit_Frame.h"

#include <QPointer>
#include <memory>
#include <vector>

class TCustomReferenceEdit;
class TRule;

class Tfr_StdKBKMaskEdit : public TStdFrame, private Ui::Tfr_StdKBKMaskEdit
{
    Q_OBJECT
public:
    explicit Tfr_StdKBKMaskEdit(TComponent* owner, QWidget* parent = nullptr);
    ~Tfr_StdKBKMaskEdit() override;
    QString ClassName() const override { return QStringLiteral("Tfr_StdKBKMaskEdit"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Pairs each attribute name with its editor (the arrays are as long);
    // clears the list first unless AddToExists.
    void LoadKBKEditorsList(const QStringList& FieldNames, const std::vector<TCustomReferenceEdit*>& MaskedEditors,
                            bool AddToExists);
    void SetEditMaskForAllKBKEditors();
    // Every editor shows its segment's empty mask; then the rule follows.
    void InitMaskEditors();
    // The eight masks, the empty caption and any recipient onto RULEXML.
    void PrepareRuleXML();
    // PrepareRuleXML, then the rule read from it.
    void PrepareRuleObj();

    // An all-"*" mask is written as an empty value.
    static QString GetKBKText(const QString& EditorText);
    // An empty text reads as the segment's empty mask.
    static QString SetKBKText(const QString& Text, const QString& RefName);
    void WriteKBKToXML(IXMLDOMElement XML);
    void ReadKBKFromXML(const IXMLDOMElement& XML);
    // The masks as values named by each editor's owner path.
    void GetParams(TStrings* Params);
    void SetParams(const TStrings* Params);

    // The kind of a mask group: 1 digits, 2 "*", 3 "-", -1 empty; a mixed group raises.
    static int CheckGroup(const QString& G);
    // The mask normalised (trailing groups of "0" and "-" become "-"); raises
    // when its groups break the rules of the segment's code mask.
    static QString CheckCode(const QString& RefName, const QString& Text);
    // The number of positions of a code mask ("$" skipped).
    static int GetMaskRange(const QString& CodeMask);
    // Labels from the profile "EXPENSE_KBK"; a segment it does not name is hidden.
    void SetKBK();

    // The editors' handlers (shared by the eight).
    void edtKFSR_MASKClick(TComponent* Sender);
    void edtKFSR_MASKExit(TComponent* Sender);
    void edtKFSR_MASKRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);

    // The editors as the attributes name them, in writing order.
    TStringList* KBKEditorsList = nullptr;
    IXMLDOMElement RuleXML;
    TRule* RuleObj = nullptr;

    using Ui::Tfr_StdKBKMaskEdit::KBKMaskPanel;
    using Ui::Tfr_StdKBKMaskEdit::Label1;
    using Ui::Tfr_StdKBKMaskEdit::Label2;
    using Ui::Tfr_StdKBKMaskEdit::Label3;
    using Ui::Tfr_StdKBKMaskEdit::Label4;
    using Ui::Tfr_StdKBKMaskEdit::Label5;
    using Ui::Tfr_StdKBKMaskEdit::Label6;
    using Ui::Tfr_StdKBKMaskEdit::Label7;
    using Ui::Tfr_StdKBKMaskEdit::Label8;
    using Ui::Tfr_StdKBKMaskEdit::edtKFSR_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKCSR_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKVR_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKESR_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKADMR_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKDF_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKDE_MASK;
    using Ui::Tfr_StdKBKMaskEdit::edtKDR_MASK;

private:
    TCustomReferenceEdit* EditorAt(int Index) const;
    // The editor's mask as typed, without the blanks of empty positions.
    static QString MaskText(const TCustomReferenceEdit* Editor);
    // Whether the segment's dictionary holds the code.
    static bool DictionaryHasCode(const QString& RefName, const QString& Code);

    IXMLDOMDocument FRuleDoc;
    // The editor whose text the last click refused: it stays marked modified,
    // so leaving it checks nothing a second time and keeps what was typed.
    QPointer<TCustomReferenceEdit> FRefusedEditor;
};
