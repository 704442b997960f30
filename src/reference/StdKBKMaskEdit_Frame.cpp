/*
 * Keeps eight budget-code segment masks in reference editors and moves them to and from XML
 * attributes and form parameters. KBKEditorsList pairs each editor with its attribute name, and
 * the loops that set, reset, read and write masks run over it, so it must be filled first. The
 * click handler checks characters and looks plain digits up in a dictionary, the exit handler pads
 * the text and checks its groups, and the reference handler converts between masks and dictionary
 * codes. FRefusedEditor ties these handlers together, so a refused entry is not checked again on
 * exit. RuleXML and then RuleObj are built from the editors' masks.
 */
#include "reference/StdKBKMaskEdit_Frame.h"

#include "Brondal/NDataStore.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCachedDM.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/Exceptions.h"

#include <QLabel>

namespace {

// Text made of Digits alone is taken as a full code and must exist in the dictionary; other text
// only has to stay within MaskChars.
const QString Digits = QStringLiteral("0123456789");
const QString MaskChars = QStringLiteral("0123456789*-");

// True for an empty text as well, so callers that care test for emptiness first.
bool OnlyOf(const QString& Text, const QString& Allowed)
{
    for (QChar c : Text)
        if (!Allowed.contains(c))
            return false;
    return true;
}

// The group lengths in mask order; CheckCode cuts a text into groups by them.
QVector<int> GroupsOf(const QString& RefName)
{
    return Budgetcodeutils::GetMaskGroups(Budgetcodeutils::GetCodeMask(RefName));
}

// The text the reference looks up for a mask: every "*" and "-" as "0", no dots.
QString MaskToLookupCode(QString Text)
{
    // With groups of two, "01--" and "01**" both become "0100", so different masks can look up the
    // same dictionary code.
    Text.replace(QLatin1Char('*'), QLatin1Char('0'));
    Text.remove(QLatin1Char('.'));
    Text.replace(QLatin1Char('-'), QLatin1Char('0'));
    return Text;
}

// An empty mask becomes the segment's empty mask; a shorter one is padded to
// the range with "*" after a digit or "*", with "-" after "-".
QString PaddedMask(const QString& Text, const QString& CodeMask)
{
    // The padding ignores group borders. For a range of 5, "01" becomes "01***" and "01-" becomes
    // "01---"; whether the result fits the groups is left to CheckCode.
    if (Text.isEmpty())
        return Budgtreeutils::GetEmptyMask(CodeMask);
    const int range = Tfr_StdKBKMaskEdit::GetMaskRange(CodeMask);
    if (Text.size() >= range)
        return Text;
    const QChar last = Text.back();
    if (last == QLatin1Char('*') || Utils::IsDigit(last))
        return Text + QString(range - Text.size(), QLatin1Char('*'));
    if (last == QLatin1Char('-'))
        return Text + QString(range - Text.size(), QLatin1Char('-'));
    // A text ending in another character is returned short, as there is no sign to continue it
    // with.
    return Text;
}

// Throws in every case, so state that must outlive the refusal has to be set before the call.
[[noreturn]] void Refuse(TCustomReferenceEdit* Editor, const QString& Message)
{
    Editor->SetModified(true);
    Editor->setFocus();
    throw Exception(Message);
}

// Runs Check; on failure the editor takes the focus and the error goes on.
template <class Fn>
auto FocusOnFailure(TCustomReferenceEdit* Editor, Fn Check)
{
    // The bare rethrow keeps the exception's own type and message, and on success the caller gets
    // the value of Check.
    try {
        return Check();
    } catch (...) {
        Editor->setFocus();
        throw;
    }
}

} // namespace

Tfr_StdKBKMaskEdit::Tfr_StdKBKMaskEdit(TComponent* owner, QWidget* parent)
    : TStdFrame(owner, parent)
{
    Ui::Tfr_StdKBKMaskEdit::setupUi(this);
    SetName(QStringLiteral("fr_KBKMaskEdit"));
    // The reference name picks the code mask and the dictionary of each editor, so it must match
    // the segment the editor stands for.
    const struct { TReferenceEdit* editor; const char* refName; } editors[] = {
        {edtKFSR_MASK, "KFSR"}, {edtKCSR_MASK, "KCSR"}, {edtKVR_MASK, "KVR"}, {edtKESR_MASK, "KESR"},
        {edtKADMR_MASK, "KADMR"}, {edtKDF_MASK, "KDF"}, {edtKDE_MASK, "KDE"}, {edtKDR_MASK, "KDR"},
    };
    for (const auto& e : editors) {
        e.editor->SetOwner(this);
        e.editor->SetName(e.editor->objectName());   // the owner path of the frame's parameters
        e.editor->SetRefName(QString::fromLatin1(e.refName));
        e.editor->SetKeyField(QStringLiteral("CODE"));
        e.editor->SetResultField(QStringLiteral("CODE"));
        // A mask such as "01**" need not be a dictionary code, so typed text has to be accepted
        // beside picks.
        e.editor->SetReferenceOnly(false);
        // All eight editors share the three edtKFSR_MASK handlers, which work on the editor passed
        // as sender and not on the KFSR one.
        e.editor->SetOnRefToEdit([this](TCustomReferenceEdit* sender, Variant& result, bool toReference) {
            edtKFSR_MASKRefToEdit(sender, result, toReference);
        });
        e.editor->OnClick = [this](TComponent* sender) { edtKFSR_MASKClick(sender); };
        e.editor->OnExit = [this](TComponent* sender) { edtKFSR_MASKExit(sender); };
    }
}

Tfr_StdKBKMaskEdit::~Tfr_StdKBKMaskEdit()
{
    // BeforeDestruction sets both pointers to nullptr after freeing them, so these deletes do
    // nothing when it has already run.
    delete RuleObj;
    delete KBKEditorsList;
}

void Tfr_StdKBKMaskEdit::AfterConstruction()
{
    TStdFrame::AfterConstruction();
    // The list, RuleXML and RuleObj must exist before InitMaskEditors, which loops over the list
    // and ends in PrepareRuleObj; that throws when either rule object is absent.
    KBKEditorsList = new TStringList;
    FRuleDoc = NewDocument();
    RuleXML = FRuleDoc.createElement(QStringLiteral("RULEXML"));
    RuleObj = new TRule(-1);
    // Names and editors are paired by position, so both lists must keep the same order. The names
    // become the XML attribute names.
    LoadKBKEditorsList({QStringLiteral("KFSR_MASK"), QStringLiteral("KVR_MASK"), QStringLiteral("KADMR_MASK"),
                        QStringLiteral("KDE_MASK"), QStringLiteral("KCSR_MASK"), QStringLiteral("KESR_MASK"),
                        QStringLiteral("KDF_MASK"), QStringLiteral("KDR_MASK")},
                       {edtKFSR_MASK, edtKVR_MASK, edtKADMR_MASK, edtKDE_MASK, edtKCSR_MASK, edtKESR_MASK, edtKDF_MASK,
                        edtKDR_MASK},
                       false);
    SetEditMaskForAllKBKEditors();
    InitMaskEditors();
    PrepareRuleObj();
    SetKBK();
}

void Tfr_StdKBKMaskEdit::BeforeDestruction()
{
    TStdFrame::BeforeDestruction();
    RuleXML = IXMLDOMElement();
    FRuleDoc = IXMLDOMDocument();
    delete RuleObj;
    RuleObj = nullptr;
    delete KBKEditorsList;
    KBKEditorsList = nullptr;
}

void Tfr_StdKBKMaskEdit::LoadKBKEditorsList(const QStringList& FieldNames,
                                            const std::vector<TCustomReferenceEdit*>& MaskedEditors, bool AddToExists)
{
    // Without AddToExists the former pairs are dropped; with it the new ones are appended.
    if (!AddToExists)
        KBKEditorsList->Clear();
    // Stops at the end of the shorter list, so a name without an editor, or an editor without a
    // name, is left out.
    for (int i = 0; i < FieldNames.size() && size_t(i) < MaskedEditors.size(); ++i)
        KBKEditorsList->AddObject(FieldNames[i], TStringsObject::Of<TCustomReferenceEdit>(MaskedEditors[size_t(i)]));
}

TCustomReferenceEdit* Tfr_StdKBKMaskEdit::EditorAt(int Index) const
{
    // Asks for the same type that LoadKBKEditorsList stored, TCustomReferenceEdit. The loops skip
    // an entry that yields null.
    return KBKEditorsList->Objects(Index).As<TCustomReferenceEdit>();
}

// Only trailing blanks go. A blank at the start or in the middle stays, and the click handler then
// refuses it as a character outside MaskChars.
QString Tfr_StdKBKMaskEdit::MaskText(const TCustomReferenceEdit* Editor)
{
    QString text = Editor->Text();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void Tfr_StdKBKMaskEdit::SetEditMaskForAllKBKEditors()
{
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            editor->SetEditMask(Budgetcodeutils::MakeCodeEditMask(Budgetcodeutils::GetCodeMask(editor->RefName()),
                                                                  QStringLiteral("c"), QStringLiteral("_"), false));
}

// Puts every listed segment back to its empty mask, then rebuilds the rule so that it matches the
// editors.
void Tfr_StdKBKMaskEdit::InitMaskEditors()
{
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            editor->SetText(Budgtreeutils::GetEmptyMask(Budgetcodeutils::GetCodeMask(editor->RefName())));
    PrepareRuleObj();
}

void Tfr_StdKBKMaskEdit::PrepareRuleXML()
{
    // RuleXML exists from AfterConstruction until BeforeDestruction; a call outside that span ends
    // in this exception.
    if (!RuleXML)
        throw Exception(QStringLiteral("Ошибка чтения объекта FRuleXML"));
    WriteKBKToXML(RuleXML);
    // The rule comes from the masks alone, so its caption is empty and its recipient attributes
    // are "0".
    RuleXML.setAttribute(QStringLiteral("CAPTION"), QString(QLatin1String("")));
    RuleXML.setAttribute(QStringLiteral("RECIPIENT_ID"), QStringLiteral("0"));
    RuleXML.setAttribute(QStringLiteral("RECIPIENT_KIND"), QStringLiteral("0"));
}

void Tfr_StdKBKMaskEdit::PrepareRuleObj()
{
    // The XML has to be refreshed first, because RuleObj takes its contents from it and not from
    // the editors.
    PrepareRuleXML();
    if (!RuleObj)
        throw Exception(QStringLiteral("Ошибка чтения объекта FRuleObj"));
    RuleObj->AssignFromXml(RuleXML);
}

QString Tfr_StdKBKMaskEdit::GetKBKText(const QString& EditorText)
{
    // A mask of "*" only is stored as empty text, while "01**" is stored as it is. SetKBKText
    // turns the empty text back into the segment's empty mask.
    return !EditorText.isEmpty() && OnlyOf(EditorText, QStringLiteral("*")) ? QString() : EditorText;
}

QString Tfr_StdKBKMaskEdit::SetKBKText(const QString& Text, const QString& RefName)
{
    return Text.isEmpty() ? Budgtreeutils::GetEmptyMask(Budgetcodeutils::GetCodeMask(RefName)) : Text;
}

// The element is taken by value, but it is a handle, so the attributes land in the caller's
// element.
void Tfr_StdKBKMaskEdit::WriteKBKToXML(IXMLDOMElement XML)
{
    if (!XML)
        return;
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            XML.setAttribute(KBKEditorsList->Strings(i), GetKBKText(MaskText(editor)));
}

// An empty attribute resets its editor to the empty mask instead of leaving the former text.
// RuleObj is not rebuilt here; PrepareRuleObj does that.
void Tfr_StdKBKMaskEdit::ReadKBKFromXML(const IXMLDOMElement& XML)
{
    if (!XML)
        return;
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            editor->SetText(SetKBKText(XML.attribute(KBKEditorsList->Strings(i)), editor->RefName()));
}

void Tfr_StdKBKMaskEdit::GetParams(TStrings* Params)
{
    if (!Params)
        return;
    // The keys are owner paths, not the attribute names used in XML, so renaming the frame or an
    // editor changes the keys under which masks are found.
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            Params->SetValue(PlanDoc_Utils::GetOwnerPath(editor), GetKBKText(MaskText(editor)));
}

void Tfr_StdKBKMaskEdit::SetParams(const TStrings* Params)
{
    if (!Params)
        return;
    for (int i = 0; i < KBKEditorsList->Count(); ++i)
        if (TCustomReferenceEdit* editor = EditorAt(i))
            editor->SetText(SetKBKText(Params->Values(PlanDoc_Utils::GetOwnerPath(editor)), editor->RefName()));
}

// Returns -1 for an empty group, 1 for digits, 2 for "*" and 3 for "-"; a mix throws. For example
// "01" gives 1 and "0*" throws.
int Tfr_StdKBKMaskEdit::CheckGroup(const QString& G)
{
    if (G.isEmpty())
        return -1;
    int kind = 0;
    for (QChar c : G) {
        if (Utils::IsDigit(c)) {
            if (kind == 2 || kind == 3)
                throw Exception(QStringLiteral("Ошибка ввода [%1]: цифра недопустима с (*) или (-) в одной группе маски").arg(G));
            kind = 1;
        } else if (c == QLatin1Char('*')) {
            if (kind == 1 || kind == 3)
                throw Exception(QStringLiteral("Ошибка ввода [%1]: (*) недопустим с цифрой или (-) в одной группе маски").arg(G));
            kind = 2;
        } else {
            // Any character other than a digit or "*" lands here and counts as "-", so the
            // character set has to be checked elsewhere, as the click handler does.
            if (kind == 1 || kind == 2)
                throw Exception(QStringLiteral("Ошибка ввода [%1]: (-) недопустим с цифрой или (*) в одной группе маски").arg(G));
            kind = 3;
        }
    }
    return kind;
}

// Returns the normal form of a mask, or throws when its groups break the rules. It works in three
// passes: trailing zero groups, then "-" groups, then the order of the group kinds.
QString Tfr_StdKBKMaskEdit::CheckCode(const QString& RefName, const QString& Text)
{
    const QVector<int> groups = GroupsOf(RefName);
    QString result = Text;

    // Trailing groups made only of "0" and "-" become "-" groups.
    qsizetype end = result.size();
    // Works from the end and stops at the first group holding anything else. With groups of 2, 2
    // and 2, "01-000" becomes "01----", while "010001" keeps its middle "00" because "01" follows
    // it.
    for (int g = int(groups.size()) - 1; g >= 0; --g) {
        const qsizetype start = end - groups[g];
        // The text is shorter than the groups together, so no whole group is left to convert.
        if (start < 0)
            break;
        QString copy = result.mid(start, groups[g]);
        copy.replace(QLatin1Char('-'), QLatin1Char('0'));
        if (copy != QString(groups[g], QLatin1Char('0')))
            break;
        result.replace(start, groups[g], QString(groups[g], QLatin1Char('-')));
        end = start;
    }

    // A "-" group is "-" (or "0") throughout.
    qsizetype pos = 0;
    for (int length : groups) {
        const QString copy = result.mid(pos, length);
        if (copy.contains(QLatin1Char('-'))) {
            // With a length of 2, "1-" counts one and is refused. "0-" counts two and passes here,
            // but CheckGroup refuses it in the next pass if it was not a trailing group.
            const qsizetype dashes = copy.count(QLatin1Char('-')) + copy.count(QLatin1Char('0'));
            if (dashes > 0 && dashes != length)
                throw Exception(QStringLiteral("Ошибка ввода группировочных символов (-)."));
        }
        pos += length;
    }

    // Digits first, then "*", then "-".
    if (!result.isEmpty()) {
        // The flags remember which signs earlier groups used. "01**--" passes, "**01" fails on the
        // digits after "*", and "01--**" fails on the "*" after "-".
        bool star = false, dash = false;
        pos = 0;
        for (int length : groups) {
            switch (CheckGroup(result.mid(pos, length))) {
            case 1:
                if (star || dash)
                    throw Exception(QStringLiteral("Ошибка ввода: символы (*) и (-) недопустимы перед цифрой."));
                break;
            case 2:
                star = true;
                if (dash)
                    throw Exception(QStringLiteral("Ошибка ввода: символ (-) недопустим перед символом (*)."));
                break;
            case 3:
                dash = true;
                break;
            default:
                break;
            }
            pos += length;
        }
    }
    return result;
}

int Tfr_StdKBKMaskEdit::GetMaskRange(const QString& CodeMask)
{
    // Adds each digit of the code mask by itself and skips other characters, so "3.2.2" gives 7
    // positions.
    int range = 0;
    for (QChar c : CodeMask)
        if (c != QLatin1Char('$') && c.isDigit())
            range += c.digitValue();
    return range;
}

void Tfr_StdKBKMaskEdit::SetKBK()
{
    const std::pair<QLabel*, TReferenceEdit*> pairs[] = {
        {Label1, edtKFSR_MASK}, {Label5, edtKADMR_MASK}, {Label2, edtKCSR_MASK}, {Label6, edtKDF_MASK},
        {Label3, edtKVR_MASK},  {Label7, edtKDE_MASK},   {Label4, edtKESR_MASK}, {Label8, edtKDR_MASK},
    };
    for (const auto& [label, editor] : pairs) {
        // A segment without a caption in the budget's expense profile is hidden with its label.
        // Its editor stays in KBKEditorsList, so its mask is still read and written.
        const QString caption = BudgetDM->GetProfileCoordCaption(QStringLiteral("EXPENSE_KBK"),
                                                                  Budgetcodeutils::GetDictionaryName(editor->RefName()));
        label->setVisible(!caption.isEmpty());
        editor->setVisible(!caption.isEmpty());
        if (!caption.isEmpty())
            label->setText(caption);
    }
}

bool Tfr_StdKBKMaskEdit::DictionaryHasCode(const QString& RefName, const QString& Code)
{
    const QString dictionary = Budgetcodeutils::GetDictionaryName(RefName);
    // The store is looked for under the reference name, then under the dictionary name, and last
    // in the cache manager, if there is one.
    TNDataStore* store = Budgetcodeutils::GetCodeTypeStore(RefName);
    if (!store)
        store = Budgetcodeutils::GetCodeTypeStore(dictionary);
    if (!store && CacheManager)
        store = CacheManager->FindStore(dictionary);
    // Without a store or a CODE field no code can be confirmed, so the click handler refuses every
    // text of plain digits.
    if (!store || store->GetFieldIndex(QStringLiteral("CODE")) < 0)
        return false;
    if (!store->Active())
        store->Open();
    TNIndexDef* index = store->IndexDefs().FindKey(QStringLiteral("CODE"), true, true);
    return index->FindByKey(Code) >= 0;
}

void Tfr_StdKBKMaskEdit::edtKFSR_MASKClick(TComponent* Sender)
{
    auto* editor = dynamic_cast<TCustomReferenceEdit*>(Sender);
    if (!editor)
        return;
    // Forgets an earlier refusal, so a corrected text gets the full check on exit.
    FRefusedEditor = nullptr;
    const QString text = MaskText(editor);
    if (text.isEmpty())
        return;
    QString refusal;
    // Only plain digits are looked up: "0100" must be in the dictionary, while "01**" needs just
    // permitted characters.
    if (OnlyOf(text, Digits)) {
        if (!DictionaryHasCode(editor->RefName(), text))
            refusal = QStringLiteral("Введенного значения не существует в справочнике");
    } else if (!OnlyOf(text, MaskChars)) {
        refusal = QStringLiteral("В маске КБК допускается ввод цифр и символов \"-\" и \"*\". "
                                 "Ввод остальных символов недопустим");
    }
    if (!refusal.isEmpty()) {
        // Must be set before Refuse, which throws; the exit and reference handlers read it
        // afterwards.
        FRefusedEditor = editor;
        Refuse(editor, refusal);
    }
    // Reached only with an accepted, non-empty text, so a refused one does not get into the rule
    // here.
    PrepareRuleObj();
}

void Tfr_StdKBKMaskEdit::edtKFSR_MASKExit(TComponent* Sender)
{
    auto* editor = dynamic_cast<TCustomReferenceEdit*>(Sender);
    if (!editor)
        return;
    // The mark counts for one exit: it is read and cleared here, so the next exit checks the text
    // again.
    const bool refused = FRefusedEditor == editor;
    FRefusedEditor = nullptr;
    const QString text = PaddedMask(MaskText(editor), Budgetcodeutils::GetCodeMask(editor->RefName()));
    // The padded text is set before the check, so it stays in the editor even when CheckCode
    // throws.
    editor->SetText(text);
    if (!refused)
        FocusOnFailure(editor, [&] { return CheckCode(editor->RefName(), text); });
}

void Tfr_StdKBKMaskEdit::edtKFSR_MASKRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)
{
    if (ToReference) {
        // The lookup needs a dictionary code, so the signs become zeros. This gives the same code
        // before and after the normalising below, as "0100" and "01--" both look up "0100".
        LookupResult = Variant(MaskToLookupCode(Sender->EditText()));
        // A typed code takes its normal form, as a pick does ("0100" as "01--").
        // A text that has none is refused when the editor is left, right after
        // this commit: a refusal here would make the editor drop what was typed.
        if (Sender->EditState() == resTyped && Sender != FRefusedEditor) {
            try {
                Sender->SetText(CheckCode(Sender->RefName(), MaskText(Sender)));
            } catch (const Exception&) {
            }
        }
        return;
    }
    // Nothing was found or picked, so the editor keeps its text.
    if (LookupResult.IsNull())
        return;
    QString code = Budgetcodeutils::FormatCodeNoDots(Budgetcodeutils::GetCodeMask(Sender->RefName()),
                                                     VarToStr(LookupResult), QLatin1Char('0'), true);
    // Typed text wins over the code found for it. With groups of two, "01**" is looked up as
    // "0100"; taking that code would turn the mask into "01--" and lose the "*" group.
    if (Sender->EditState() == resTyped)
        code = MaskText(Sender);
    code = FocusOnFailure(Sender, [&] { return CheckCode(Sender->RefName(), code); });
    // The result and the editor get the same normalised text, so a picked "0100" arrives in both
    // as "01--".
    LookupResult = Variant(code);
    Sender->SetText(code);
}
