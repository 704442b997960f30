/*
 * Hosts the plugin's estimate tree frame in a window and plays a user's work on it against an
 * emulated server. Create loads the sample XML, turns it into server tables and handlers, and only
 * then creates and fills the frame. RunOperations copies one estimate and adds a rule to another,
 * with questions answered by TYesMessageBox, and Text prints the resulting tree. The handlers stay
 * registered after Create returns, because the copy needs them later.
 */
#include "host/demo/EstimateTreeWindow.h"

#include "Quarn2Veskar/Expense_dm.h"
#include "documents/EstimateTree_Frame.h"
#include "host/demo/BlankDemo.h"
#include "host/demo/PluginLoader.h"
#include "host/demo/SampleBudget.h"
#include "host/server/EmulatedServer.h"
#include "module/ClassTable.h"
#include "rtl/Exceptions.h"
#include "services/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const char* const SampleFile = "estimates.xml";
// Must differ from the IDs in the sample, since nodes are looked up by ID. One fixed value is
// enough for the single copy RunOperations makes.
constexpr qint64 CopiedID = 130;

// Both failures throw, and Create turns the exception into its error text.
IXMLDOMDocument LoadSample(const QString& sampleDir)
{
    QFile file(sampleDir + QLatin1Char('/') + QString::fromLatin1(SampleFile));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не найден файл примера: ") + file.fileName());
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(QByteArrayView(file.readAll())))
        throw Exception(QStringLiteral("Неверный XML в файле примера: ") + file.fileName());
    return doc;
}

// The server's side of the sample: the estimate reads and the copy, which adds
// the copied estimate under its new parent.
void ServeEstimates(EmulatedServer& server, const IXMLDOMDocument& sample)
{
    IXMLDOMElement providers = sample.documentElement()
                                   .getElementsByTagName(QStringLiteral("PROVIDERS"))
                                   .item(0)
                                   .asElement();
    server.LoadProviders(providers.xml());
    IXMLDOMElement estimates = sample.documentElement()
                                   .getElementsByTagName(QStringLiteral("ESTIMATES"))
                                   .item(0)
                                   .asElement();
    // estimates is captured by value because the handler runs later, when the document Create
    // passed as a temporary is gone. An ID not in the sample gets an error answer.
    server.On(QStringLiteral("REFERENCE"), QStringLiteral("read"),
              [estimates](const IXMLDOMElement& request) {
                  for (const IXMLDOMElement& estimate : estimates.childElements())
                      if (estimate.attribute(QStringLiteral("ID")) ==
                          request.attribute(QStringLiteral("ID")))
                          return estimate.xml();
                  return EmulatedServer::ErrorAnswer(QStringLiteral("Запись не найдена"));
              });
    // Clones the whole source row, then overwrites ID, PARENT_ID and CAPTION, so the other columns
    // keep the source's values. A request with SOURCE_ID 121 and TARGET_ID 101 adds row 130 under
    // 101. An unknown source leaves the table unchanged.
    server.On(
        QStringLiteral("ESTIMATEOPERATION"), QStringLiteral("copy"),
        [&server](const IXMLDOMElement& request) {
            TEmulatedTable* table = server.Table(QStringLiteral("ESTIMATE"));
            const int source = table->FindRow(QStringLiteral("ID"),
                                              request.attribute(QStringLiteral("SOURCE_ID")));
            if (source < 0)
                return EmulatedServer::ErrorAnswer(QStringLiteral("Бланк расходов не найден"));
            QStringList row;
            for (int c = 0; c < table->ColumnCount(); ++c)
                row << table->Cell(source, c);
            const int copy = table->AddRow(row);
            table->SetValue(copy, QStringLiteral("ID"), QString::number(CopiedID));
            table->SetValue(copy, QStringLiteral("PARENT_ID"),
                            request.attribute(QStringLiteral("TARGET_ID")));
            table->SetValue(copy, QStringLiteral("CAPTION"),
                            table->Cell(source, table->ColumnIndex(QStringLiteral("CAPTION"))) +
                                QStringLiteral(" (копия)"));
            return QStringLiteral("<ESTIMATEOPERATION ID=\"%1\"/>").arg(CopiedID);
        });
}

// The user's answers in the demo: Yes to every question, each one told.
class TYesMessageBox final : public IMessageBox {
public:
    explicit TYesMessageBox(QTextStream& out) : FOut(out) {}
    // The second argument is ignored, so the answer is Yes whichever buttons the caller offers.
    int show(const QString& text, int) override
    {
        FOut << "Вопрос: " << text << Qt::endl << "Ответ: Да" << Qt::endl;
        return IDYES;
    }

private:
    QTextStream& FOut;
};

// The node and its blank must exist; the collected rule pointers are only read here, not freed.
void PrintBlank(TEstimateNode* node, QTextStream& out)
{
    std::vector<TRule*> rules;
    node->Blank()->GetAllRules(rules);
    out << "Бланк \"" << node->Caption() << "\":" << Qt::endl;
    for (const TRule* rule : rules)
        out << "  " << rule->AsString() << Qt::endl;
}

} // namespace

// Returns null with the reason in *error when the class is missing, has the wrong type or an
// Exception is thrown, so error must point to a string.
std::unique_ptr<TEstimateTreeWindow> TEstimateTreeWindow::Create(const PluginLoader& plugin,
                                                                 EmulatedServer& server,
                                                                 const QString& sampleDir,
                                                                 QString* error)
{
    // Plain new, since make_unique cannot reach the private constructor.
    std::unique_ptr<TEstimateTreeWindow> window(new TEstimateTreeWindow);
    window->setObjectName(QStringLiteral("EstimateTree"));
    window->setWindowTitle(
        QStringLiteral("Бланки расходов: выбор нескольких, доступны только ПБС"));
    try {
        BlankDemo::RegisterCodeMasks();
        // Handlers and estimate kinds come before the frame, so that its requests while loading
        // find them ready.
        ServeEstimates(server, LoadSample(sampleDir));
        ExpenseDM->AddEstKind(1, QStringLiteral("ГРБС"));
        ExpenseDM->AddEstKind(2, QStringLiteral("ПБС"));
        const TExportedClass* exported = plugin.Find("TEstTreeFrame");
        if (!exported) {
            *error = QStringLiteral("модуль не экспортирует TEstTreeFrame");
            return nullptr;
        }
        // No owner is passed, so the window has to free the frame itself.
        TComponent* component = exported->Create(nullptr);
        window->FFrame = dynamic_cast<TEstTreeFrame*>(component);
        if (!window->FFrame) {
            // After the failed cast the window holds no pointer to the component, so it is freed
            // here.
            TComponent::Free(component);
            *error = QStringLiteral("TEstTreeFrame из модуля не является рамкой");
            return nullptr;
        }
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QStringLiteral("Серые бланки расходов выбрать нельзя")));
        layout->addWidget(window->FFrame, 1);
        TEstTreeFrame* frame = window->FFrame;
        // ESTKIND_ID=2 is the ПБС kind registered above, the one the window title promises.
        frame->Init(nullptr, QStringLiteral("MULTISELECT=1,ESTKIND_ID=2,ESTFRAME_CANEDIT=1"),
                    SampleBudget::BudgetID);
        frame->RefreshTree(SampleBudget::BudgetID, true);
        frame->SetNodeProtection();
        frame->Tree->FullExpand();
        frame->SelectAll();
        frame->Tree->SetDragDropEnabled(true); // the host allows moving and copying here
    } catch (const Exception& e) {
        *error = e.Message();
        // Dropping the window runs its destructor, which also frees a frame already created.
        return nullptr;
    }
    window->resize(460, 520);
    return window;
}

// Runs before the QWidget base deletes its children. The frame became a child through the layout
// and leaves the parent's list when destroyed, so it is not deleted twice.
TEstimateTreeWindow::~TEstimateTreeWindow()
{
    TComponent::Free(FFrame);
}

void TEstimateTreeWindow::RunOperations(QTextStream& out)
{
    TYesMessageBox answers(out);
    IMessageBox* previous = Services::MessageBox();
    // answers lives on this stack, so the previous box must be back in place before returning;
    // catching Exception below lets the code reach that step.
    Services::SetMessageBox(&answers);
    try {
        TEstimateNode* school = FFrame->GetEstimateNodeByID(121);
        TEstimateNode* administration = FFrame->GetEstimateNodeByID(101);
        if (school && administration) {
            out << "Копирование перетаскиванием: \"" << school->Caption() << "\" -> \""
                << administration->Caption() << "\"" << Qt::endl;
            FFrame->Tree->DoNodeMove(dtCopy, school, administration);
            out << "Выбран бланк расходов: " << FFrame->CurrentEstimateCaption() << " (ID "
                << FFrame->CurrentEstimateID() << ")" << Qt::endl;
        }
        // AddNewRule is followed by a print of the current estimate's blank, so 122 has to be
        // current first. If it cannot be selected, the whole step is skipped.
        if (FFrame->SelectItem(122)) {
            IXMLDOMDocument doc = NewDocument();
            doc.loadXML(QStringLiteral(
                "<ESTBLANK ID=\"1221\" CAPTION=\"Дошкольное образование\" KFSR_MASK=\"0701\"/>"));
            FFrame->AddNewRule(doc.documentElement());
            out << "Добавлено правило в бланк расходов \"" << FFrame->CurrentEstimateCaption()
                << "\"" << Qt::endl;
            PrintBlank(FFrame->CurrentEstimateNode(), out);
        }
    } catch (const Exception& e) {
        out << "Ошибка: " << e.Message() << Qt::endl;
    }
    Services::SetMessageBox(previous);
    // The reload cleared the checks: the user checks every estimate allowed again.
    FFrame->Tree->FullExpand();
    FFrame->SelectAll();
}

QString TEstimateTreeWindow::Text() const
{
    QString text;
    for (TTreeNode* node : *FFrame->Tree->Items()) {
        // The cast is unchecked, so the tree may hold only TEstimateNode items.
        auto* estimate = static_cast<TEstimateNode*>(node);
        // Two spaces per level: a checked node at level 2 starts with four spaces and then [x].
        text += QString(node->Level() * 2, QLatin1Char(' ')) +
                (node->Checked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + node->Text() +
                (estimate->CanSelect() ? QString() : QStringLiteral("  (серый)")) +
                (node->Selected() ? QStringLiteral("  <- текущий") : QString()) + QLatin1Char('\n');
    }
    return text;
}
