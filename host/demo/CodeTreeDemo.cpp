/*
 * Builds the code dictionary windows through the module's exported classes and either works them
 * in a script or hands one over. Run registers a message box that says OK and a delete handler on
 * the emulated server, then deletes a group in the article tree, narrows a mask in the rule editor
 * and shows the expense kinds, rendering and printing as it goes. Open uses the same builders but
 * returns the window without working it. Both mark KCSR as a reference in SysDM and register the
 * delete handler before they build a window.
 */
#include "host/demo/CodeTreeDemo.h"

#include "Brondal/NDataStore.h"
#include "host/demo/PluginLoader.h"
#include "host/demo/SampleBudget.h"
#include "host/demo/Snapshot.h"
#include "host/server/EmulatedServer.h"
#include "reference/PlanDoc_Utils.h"
#include "reference/Service_DM.h"
#include "reference/StdKBKMaskEdit_Form.h"
#include "reference/StdKBKMaskEdit_Frame.h"
#include "reference/StdLongCodeTree_Form.h"
#include "reference/StdStringCodeTree_Form.h"
#include "services/MessageBox.h"

#include "Veskar/SysDM.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace CodeTreeDemo {

namespace {

// The demo's user answers every question with OK and the question is printed.
class TAnsweringMessageBox final : public IMessageBox
{
public:
    explicit TAnsweringMessageBox(QTextStream& Out) : FOut(Out) {}
    int show(const QString& text, int) override
    {
        FOut << "Вопрос: " << text << " -> OK" << Qt::endl;
        return IDOK;
    }

private:
    QTextStream& FOut;
};

// The server removes the records a REFERENCE delete names.
void AnswerDeletes(EmulatedServer& Server)
{
    // A table unknown to the server gives an error answer. Otherwise the table is rebuilt without
    // the rows whose ID equals the request's: IDs 4, 5 and 6 with a request for 5 leave 4 and 6.
    // An ID that matches no row still answers with a plain result, the rows unchanged.
    Server.On(QStringLiteral("REFERENCE"), QStringLiteral("delete"), [&Server](const IXMLDOMElement& request) {
        const QString provider = request.attribute(QStringLiteral("ref_name"));
        const TEmulatedTable* table = Server.Table(provider);
        if (!table)
            return EmulatedServer::ErrorAnswer(QStringLiteral("Нет справочника ") + provider);
        const QStringList columns = table->Columns();
        std::vector<QStringList> kept;
        const int id = table->ColumnIndex(QStringLiteral("ID"));
        for (int r = 0; r < table->RowCount(); ++r) {
            if (table->Cell(r, id) == request.attribute(QStringLiteral("ID")))
                continue;
            QStringList row;
            for (int c = 0; c < table->ColumnCount(); ++c)
                row << table->Cell(r, c);
            kept.push_back(row);
        }
        // The columns and the kept rows are copies made before this call, which adds a table under
        // the same provider name; the old table pointer is not used after it.
        TEmulatedTable& fresh = Server.AddTable(provider, columns);
        for (const QStringList& row : kept)
            fresh.AddRow(row);
        return QStringLiteral("<RESULT/>");
    });
}

// The sample blank's rule of that caption, as its element's text.
QString SampleRule(const QString& Caption)
{
    QFile file(QDir(QStringLiteral(QUARN2_SAMPLE_DIR)).filePath(QStringLiteral("estimate_blank.xml")));
    IXMLDOMDocument blank = NewDocument();
    if (!file.open(QIODevice::ReadOnly) || !blank.loadXML(QByteArrayView(file.readAll())))
        throw Exception(QStringLiteral("Не прочитан бланк примера: ") + file.fileName());
    const IXMLDOMNodeList rules = blank.getElementsByTagName(QStringLiteral("ESTBLANK"));
    // The first rule with the caption wins. The comparison is exact, so a difference in case or
    // spacing counts as no match.
    for (int i = 0; i < rules.length(); ++i)
        if (const IXMLDOMElement rule(rules.item(i)); rule.attribute(QStringLiteral("CAPTION")) == Caption)
            return rule.xml();
    throw Exception(QStringLiteral("В бланке примера нет правила ") + Caption);
}

QString TreeText(const TQvTreeView* Tree)
{
    QString text;
    for (TTreeNode* node : *Tree->Items()) {
        const auto* code = static_cast<const TCodeNode*>(node);
        // Two spaces for each level: a node at level 2 starts after four spaces. Virtual nodes get
        // the group suffix.
        text += QString(node->Level() * 2, QLatin1Char(' ')) + node->Text()
                + (code->IsVirtual ? QStringLiteral("  (группа)") : QString()) + QLatin1Char('\n');
    }
    return text;
}

// A code dictionary of the sample budget as a tree under its mask, expanded.
template <class TTree>
TTree* MakeCodeTree(const TExportedClass& Class, const QString& Code, const QString& Caption,
                    const QString& Name, int Height)
{
    auto* tree = dynamic_cast<TTree*>(Class.Create(nullptr));
    // The quotes keep a caption with a space in one item: KCSR gives CODE=KCSR,"CAPTION=Целевые
    // статьи" and then the budget. The two-argument arg() fills %1 and %2 in one pass and leaves
    // %3 for the number.
    tree->Init(Code, nullptr,
               QStringLiteral("CODE=%1,\"CAPTION=%2\",BUDGET_ID=%3").arg(Code, Caption).arg(SampleBudget::BudgetID), 0);
    // The mask goes in before RefreshTree fills the tree, and FullExpand comes after it because
    // only nodes that exist can be expanded.
    tree->SetTreeMask(ServiceDM->GetCodeMask(Code, SampleBudget::BudgetID));
    tree->RefreshTree();
    tree->TreeView->FullExpand();
    tree->SetName(Name);
    tree->resize(420, Height);
    return tree;
}

// The target articles (KCSR): codes as text.
TfrmStdStringCodeTree* MakeTargetArticles(const TExportedClass& Class)
{
    return MakeCodeTree<TfrmStdStringCodeTree>(Class, QStringLiteral("KCSR"), QStringLiteral("Целевые статьи"),
                                               QStringLiteral("CodeTree"), 460);
}

// A dictionary whose codes are integers: the expense kinds under "0.0.0".
TfrmStdLongCodeTree* MakeExpenseKinds(const TExportedClass& Class)
{
    return MakeCodeTree<TfrmStdLongCodeTree>(Class, QStringLiteral("KVR"), QStringLiteral("Виды расходов"),
                                             QStringLiteral("CodeTreeLong"), 400);
}

// The mask editor on the sample blank's rule "Уплата налогов и сборов".
TfrmStdKBKMaskEdit* MakeMaskEditor(const TExportedClass& Class)
{
    auto* masks = dynamic_cast<TfrmStdKBKMaskEdit*>(Class.Create(nullptr));
    masks->SetXMLData(SampleRule(QStringLiteral("Уплата налогов и сборов")));
    masks->resize(520, 200);
    return masks;
}

} // namespace

QStringList Run(const PluginLoader& Plugin, EmulatedServer& Server, const QString& Dir, QTextStream& Out)
{
    QStringList files;
    const TExportedClass* treeClass = Plugin.Find("TfrmStdStringCodeTree");
    const TExportedClass* maskClass = Plugin.Find("TfrmStdKBKMaskEdit");
    // Both classes are needed. This leaves before the message box and the server handler are
    // registered, so there is nothing to undo.
    if (!treeClass || !maskClass) {
        Out << "Модуль не экспортирует дерево кодов или редактор маски КБК" << Qt::endl;
        return files;
    }
    TAnsweringMessageBox answers(Out);
    // The box is a local object, so the pointer must be withdrawn before Run returns; that is done
    // after the catch block, which covers the path of a caught failure too.
    Services::SetMessageBox(&answers);
    AnswerDeletes(Server);
    SysDM->SetIsReference(QStringLiteral("KCSR"), true);   // deleted as REFERENCE records
    try {
        auto* tree = MakeTargetArticles(*treeClass);
        Out << "Дерево кодов КЦСР (маска " << tree->TreeMask() << "):" << Qt::endl << TreeText(tree->TreeView);
        files << Snapshot::Render(*tree, Dir);

        // The group of programme 05 has no record of its own: deleting it
        // deletes its records, children first.
        for (TTreeNode* node : *tree->TreeView->Items())
            if (static_cast<TCodeNode*>(node)->Code == QLatin1String("0500000000"))
                tree->TreeView->SetSelected(node);
        // The selection was made in code, so the action states are brought up to date before
        // Enabled is read.
        tree->ActionList->updateActions();
        Out << "Удаление группы разрешено: " << (tree->DeleteAction->Enabled() ? "да" : "нет") << Qt::endl;
        tree->DeleteAction->Execute();   // the request, then the dictionary read again
        Out << "Запрос: " << Server.LastRequest() << Qt::endl;
        // The delete had the dictionary read again, so the nodes are expanded anew before they are
        // printed and rendered.
        tree->TreeView->FullExpand();
        tree->setObjectName(QStringLiteral("CodeTreeAfterDelete"));
        Out << "После удаления:" << Qt::endl << TreeText(tree->TreeView);
        files << Snapshot::Render(*tree, Dir);
        TComponent::Free(tree);

        auto* masks = MakeMaskEditor(*maskClass);
        Out << "Правило бланка: " << SampleRule(QStringLiteral("Уплата налогов и сборов")) << Qt::endl;
        // The user narrows the target article to programme 91 and leaves the editor: padded to the range.
        masks->fr_KBKMaskEdit->edtKCSR_MASK->TypeText(QStringLiteral("91"));
        masks->fr_KBKMaskEdit->edtKCSR_MASK->Exit();
        masks->fr_KBKMaskEdit->PrepareRuleObj();
        Out << "КЦСР после ввода \"91\": " << masks->fr_KBKMaskEdit->edtKCSR_MASK->Text() << Qt::endl;
        Out << "Маска КБК, элемент правила: " << masks->fr_KBKMaskEdit->RuleXML.xml() << Qt::endl;
        files << Snapshot::Render(*masks, Dir);
        TComponent::Free(masks);

        // The integer tree is optional: without the class this part is left out and the files made
        // so far are still returned.
        if (const TExportedClass* longClass = Plugin.Find("TfrmStdLongCodeTree")) {
            auto* kinds = MakeExpenseKinds(*longClass);
            Out << "Дерево кодов КВР (маска " << kinds->TreeMask() << "):" << Qt::endl << TreeText(kinds->TreeView);
            files << Snapshot::Render(*kinds, Dir);
            TComponent::Free(kinds);
        }
    } catch (const std::exception& e) {
        Out << "Справочники кодов не показаны: " << e.what() << Qt::endl;
    }
    Services::SetMessageBox(nullptr);
    return files;
}

std::unique_ptr<QWidget> Open(const PluginLoader& Plugin, EmulatedServer& Server, const QString& ClassName)
{
    // constData() points into a temporary that lasts until the end of this statement, so the name
    // is valid only during the call.
    const TExportedClass* exported = Plugin.Find(ClassName.toLatin1().constData());
    if (!exported)
        return nullptr;
    // Unlike Run, this sets no message box and catches nothing: an exception from a builder, such
    // as a missing sample rule, reaches the caller.
    AnswerDeletes(Server);
    SysDM->SetIsReference(QStringLiteral("KCSR"), true);
    if (ClassName == QLatin1String("TfrmStdStringCodeTree"))
        return std::unique_ptr<QWidget>(MakeTargetArticles(*exported));
    if (ClassName == QLatin1String("TfrmStdLongCodeTree"))
        return std::unique_ptr<QWidget>(MakeExpenseKinds(*exported));
    if (ClassName == QLatin1String("TfrmStdKBKMaskEdit"))
        return std::unique_ptr<QWidget>(MakeMaskEditor(*exported));
    return nullptr;
}

}
