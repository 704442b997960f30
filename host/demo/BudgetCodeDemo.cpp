/*
 * Drives budget line and notice editors, created through the module's exported class table, and
 * writes each step to a text stream. Run opens every line editor on one fixed line, types into two
 * code editors and presses OK. RunNotice opens three windows of the document form on one fixed
 * notice: one whose estimate is changed, one read-only, one under limited edit. Both first
 * register the code masks and the server's estimate answers, which the windows rely on while
 * loading. The helpers throw Exception; the two entry points catch it, print it and return the
 * windows they hold.
 */
#include "host/demo/BudgetCodeDemo.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Veskar/ReferenceEdit.h"
#include "documents/BudgetCodeAssDocument_Form.h"
#include "Veskar/List_Frame.h"
#include "documents/ExDocDoc_Form.h"
#include "host/demo/BlankDemo.h"
#include "host/demo/PluginLoader.h"
#include "reference/EstBlankProcessor.h"
#include "rtl/Exceptions.h"
#include "services/MessageBox.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <QTextStream>

namespace BudgetCodeDemo {

namespace {

// Budget line 1001 of the sample budget, as a notice editor hands it over.
const char* const kLine =
    R"(<BUDGETLINE ID="1001" ESTIMATE_ID="101" BUDGET_ID="1" RECIPIENT_ID="11" )"
    R"(KFSR_CODE="0102" KCSR_CODE="9110000110" KVR_CODE="851" KESR_CODE="291" )"
    R"(KADMR_CODE="901" KDF_CODE="00" KDE_CODE="000" KDR_CODE="000" PURPOSEFULGRANT_ID="7" )"
    R"(CAN_CHANGE_BLANK="1" LINEGROUP_CODE="2" MEMGROUP_CODE="4" CAN_EDIT_GROUP="1" )"
    R"(Q1_AMT="571750" Q2_AMT="571750" Q3_AMT="571750" Q4_AMT="571750"/>)";

// Walks the tree's items in their own order and compares each with the selected node by pointer.
// The two prefixes are equally wide, so the marker does not shift the indent: a node at level 2
// gets four prefix characters and then four spaces.
void PrintTree(const TQvTreeView* Tree, QTextStream& Out)
{
    for (TTreeNode* node : *Tree->Items())
        Out << (node == Tree->Selected() ? "  > " : "    ")
            << QString(node->Level() * 2, QLatin1Char(' ')) << node->Text() << Qt::endl;
}

void Type(TDBReferenceEdit* Editor, const QString& Keys, QTextStream& Out)
{
    // Taken before typing, because the editor keeps just its current text and the report needs
    // both values.
    const QString before = Editor->EditText();
    Editor->TypeText(Keys);
    // Leaving the editor comes before the second reading, so the text printed after the arrow
    // includes whatever the editor does on exit.
    Editor->Exit();
    Out << "  " << Editor->Name() << " (маска " << Editor->EditMask()
        << (Editor->ReadOnly() ? ", только чтение" : "") << "): набрано \"" << Keys
        << "\": " << before << " -> " << Editor->EditText() << Qt::endl;
}

// Both names that Run passes must create a TBudgetCodeDocumentForm or a class derived from it;
// otherwise the cast below fails and the whole run stops with a message.
std::unique_ptr<QWidget> Open(const PluginLoader& Plugin, const char* ClassName, QTextStream& Out)
{
    const TExportedClass* exported = Plugin.Find(ClassName);
    if (!exported)
        throw Exception(QStringLiteral("модуль не экспортирует ") + QString::fromLatin1(ClassName));
    // Created without an owner, so this function has to release it: by hand if the cast fails,
    // through the unique_ptr afterwards.
    TComponent* component = exported->Create(nullptr);
    auto* form = dynamic_cast<TBudgetCodeDocumentForm*>(component);
    if (!form) {
        TComponent::Free(component);
        throw Exception(QString::fromLatin1(ClassName) +
                        QStringLiteral(" из модуля не является редактором строки"));
    }
    // Ownership is taken before Init and SetXMLData, so an exception from either still destroys
    // the form.
    std::unique_ptr<QWidget> window(form);
    form->Init(QStringLiteral("BUDGETLINE"), nullptr);
    form->SetXMLData(QString::fromUtf8(kLine));
    Out << ClassName << ": " << form->windowTitle() << Qt::endl;
    Out << "  " << form->EstKindLabel->text() << "; правила бланка:" << Qt::endl;
    PrintTree(form->tvRules, Out);
    // The line loaded above has 0102 in this code and 851 in the next one; those are the values
    // the typing starts from.
    Type(form->CodesPanel->FinRefEditComponent(QStringLiteral("KFSR_CODE")), QStringLiteral("99"),
         Out);
    Type(form->CodesPanel->FinRefEditComponent(QStringLiteral("KVR_CODE")), QStringLiteral("3"),
         Out);
    // OK runs before the XML is read, so the printed element is the one left after the form's own
    // OK handling.
    form->OkAction()->Execute();
    Out << "  Хост получает: " << form->GetXMLData() << Qt::endl;
    return window;
}

// Answers the estimate question with the blank control, and says so.
class TBlankControlAnswer : public IMessageDialog {
public:
    explicit TBlankControlAnswer(QTextStream& Out) : FOut(Out) {}
    // Needs at least one button. The first one is taken whatever its caption, so the answer
    // depends on the order in which the form lists its buttons.
    int showDlg(const QString& text, const QString& caption, int,
                const std::vector<TMsgDlgButton>& buttons) override
    {
        FOut << "  Вопрос \"" << caption << "\": " << text << Qt::endl;
        FOut << "  Ответ: " << buttons.front().Caption << Qt::endl;
        return buttons.front().Result;
    }

private:
    QTextStream& FOut;
};

void PrintLines(const TExDocDocForm* Form, QTextStream& Out)
{
    const TNDataStore* store = Form->ExchangeStore;
    // Fields are looked up by name for each cell, so the output does not depend on the store's
    // column order. With no records just the total is printed.
    for (int i = 0; i < store->GetRecordCount(); ++i) {
        Out << "    ";
        for (const char* name : {"RECIPIENT_ID", "KFSR_CODE", "KCSR_CODE", "KVR_CODE", "YEAR_AMT"})
            Out << name << "="
                << store->GetAsString(store->GetFieldIndex(QString::fromLatin1(name)), i) << " ";
        Out << Qt::endl;
    }
    Out << "    Сумма документа: "
        << Form->cds_Doc_->FieldByName(QStringLiteral("AMOUNT"))->AsString() << Qt::endl;
}

// The header's AMOUNT is 0 while the lines' YEAR_AMT add up to 1000 + 500 + 250 = 1750, so a
// printed total other than 0 was worked out by the form and not read from here.
const char* const kNotice =
    R"(<EXDOC ID="5001" VERSION="1" DOC_NUMBER="17" DOC_DATE="2026-03-02" ESTIMATE_ID="111" AMOUNT="0"><EXCHANGE>)"
    R"(<EXCHANGE LINE_NUMBER="1" RECIPIENT_ID="11" KFSR_CODE="0102" KCSR_CODE="9110000110" KVR_CODE="851" )"
    R"(KESR_CODE="291" KADMR_CODE="901" KDF_CODE="00" KDE_CODE="000" KDR_CODE="000" Q1_AMT="1000" YEAR_AMT="1000"/>)"
    R"(<EXCHANGE LINE_NUMBER="2" RECIPIENT_ID="11" KFSR_CODE="0902" KCSR_CODE="9110000110" KVR_CODE="851" )"
    R"(KESR_CODE="291" KADMR_CODE="901" KDF_CODE="00" KDE_CODE="000" KDR_CODE="000" Q1_AMT="500" YEAR_AMT="500"/>)"
    R"(<EXCHANGE LINE_NUMBER="3" RECIPIENT_ID="11" KFSR_CODE="0104" KCSR_CODE="9120000190" KVR_CODE="244" )"
    R"(KESR_CODE="223" KADMR_CODE="901" KDF_CODE="00" KDE_CODE="000" KDR_CODE="000" Q1_AMT="250" YEAR_AMT="250"/>)"
    R"(</EXCHANGE></EXDOC>)";

TExDocDocForm* OpenNotice(const PluginLoader& Plugin, std::vector<std::unique_ptr<QWidget>>& Windows)
{
    const TExportedClass* exported = Plugin.Find("TExDocDocForm");
    if (!exported)
        throw Exception(QStringLiteral("модуль не экспортирует TExDocDocForm"));
    TComponent* component = exported->Create(nullptr);
    auto* form = dynamic_cast<TExDocDocForm*>(component);
    if (!form) {
        TComponent::Free(component);
        throw Exception(QStringLiteral("TExDocDocForm из модуля не является окном документа"));
    }
    // The list owns the form from here on, before Init can throw. The returned pointer is borrowed
    // and lives as long as the list's entry.
    Windows.emplace_back(form);
    form->Init(QStringLiteral("EXDOC"), nullptr, 15, QString(), QStringLiteral("EDITOR=BUDGETLINE"));
    return form;
}

// What the user may still change in the notice: header controls and line actions.
void PrintChangeable(TExDocDocForm* Form, QTextStream& Out)
{
    // A control that is not found is left out just like a disabled one. isEnabled also reports
    // false when a parent widget is disabled.
    QStringList names;
    for (const char* name : {"dbe_DocNumber", "dbe_DocDate", "cmb_OperType", "cmb_Estimate",
                             "m_Description", "m_Remark"})
        if (const QWidget* control = Form->findChild<QWidget*>(QString::fromLatin1(name)); control && control->isEnabled())
            names << QString::fromLatin1(name);
    for (TAction* action : {Form->fr_Exchange->NewAction, Form->fr_Exchange->NewCopyAction,
                            Form->fr_Exchange->DeleteAction}) {
        // Refreshes the action first, so that Enabled reflects the mode the form is in now.
        action->Update();
        if (action->Enabled())
            names << action->Caption();
    }
    Out << "  режим " << Form->CurMode() << ", можно менять: "
        << (names.isEmpty() ? QStringLiteral("ничего") : names.join(QStringLiteral(", "))) << Qt::endl;
}

} // namespace

std::vector<std::unique_ptr<QWidget>> RunNotice(const PluginLoader& Plugin, EmulatedServer& Server,
                                                const QString& SampleDir, QTextStream& Out)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    IMessageDialog* previous = Services::MessageDialog();
    // Lives on this stack frame, so it must not stay installed as the message dialog after the
    // function returns.
    TBlankControlAnswer answer(Out);
    try {
        BlankDemo::RegisterCodeMasks();
        BlankDemo::AnswerEstimateReads(Server, SampleDir);
        TExDocDocForm* form = OpenNotice(Plugin, windows);
        form->SetXMLData(QString::fromUtf8(kNotice));
        form->show();
        Out << "TExDocDocForm: " << form->windowTitle() << "; строки:" << Qt::endl;
        PrintLines(form, Out);
        // Installed just around the estimate change: the question comes up while the field is
        // being set, and later windows get the previous dialog again.
        Services::SetMessageDialog(&answer);
        form->cds_Doc_->Edit();
        form->cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))
            ->SetAsString(QStringLiteral("101"));
        Services::SetMessageDialog(previous);
        Out << "  Бланк расходов изменён на 101; строки:" << Qt::endl;
        PrintLines(form, Out);
        PrintChangeable(form, Out);

        // The same notice read-only, then under limited edit.
        TExDocDocForm* readOnly = OpenNotice(Plugin, windows);
        readOnly->setObjectName(QStringLiteral("TExDocDocForm_ReadOnly"));
        // The trailing space makes the pattern match the opening tag alone, so the attribute is
        // added once and the closing tag stays as it is.
        readOnly->SetXMLData(QString::fromUtf8(kNotice).replace(
            QStringLiteral("<EXDOC "), QStringLiteral("<EXDOC READONLY=\"1\" ")));
        readOnly->show();
        Out << "TExDocDocForm (только чтение): " << readOnly->windowTitle() << Qt::endl;
        PrintChangeable(readOnly, Out);
        TExDocDocForm* limited = OpenNotice(Plugin, windows);
        limited->setObjectName(QStringLiteral("TExDocDocForm_LimitedEdit"));
        limited->SetXMLData(QString::fromUtf8(kNotice));
        // Set before the mode, so the limit is already in force when the form handles the switch
        // to editing.
        limited->SetLimitedEdit(true);
        limited->SetCurMode(dmEdit);
        limited->show();
        Out << "TExDocDocForm (ограниченное изменение): " << limited->windowTitle() << Qt::endl;
        PrintChangeable(limited, Out);
    } catch (const Exception& e) {
        // The failure may have come while the demo's answer was installed. If it came earlier,
        // this sets the same dialog again and changes nothing.
        Services::SetMessageDialog(previous);
        Out << "Уведомление не показано: " << e.Message() << Qt::endl;
    }
    // After a failure this still holds the windows opened so far, including one whose loading
    // failed.
    return windows;
}

std::vector<std::unique_ptr<QWidget>> Run(const PluginLoader& Plugin, EmulatedServer& Server,
                                          const QString& SampleDir, QTextStream& Out)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    try {
        BlankDemo::RegisterCodeMasks();
        BlankDemo::AnswerEstimateReads(Server, SampleDir);
        // An editor joins the list once Open has finished with it. If the first one fails, the
        // second is not tried; if the second fails, the first is still returned.
        for (const char* name : {"TBudgetCodeDocumentForm", "TBudgetCodeAssDocumentForm"})
            windows.push_back(Open(Plugin, name, Out));
    } catch (const Exception& e) {
        Out << "Редакторы бюджетной строки не показаны: " << e.Message() << Qt::endl;
    }
    return windows;
}

} // namespace BudgetCodeDemo
