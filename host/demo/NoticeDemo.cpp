/*
 * Registers replies to the spawn requests on the emulated server, then runs the spawn actions of
 * an open notice and of the notice list. AnswerSpawns comes first, because the actions run by the
 * other two entry points need those replies. SpawnFromEditor and RunList show their traffic the
 * same way: they note the length of the server's request log, execute the actions and print the
 * entries past that mark.
 */
#include "host/demo/NoticeDemo.h"

#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/SysDM.h"
#include "documents/ExDocDoc_Form.h"
#include "documents/ExDocList_Form.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "host/server/EmulatedServer.h"
#include "host/testing/TestClientTree.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QTextStream>

namespace {

// Frees a plug-in window through its TComponent side. In RunList this happens on every exit that
// still holds the form: a wrong class or an exception.
struct TFormDeleter {
    void operator()(QWidget* form) const { TComponent::Free(dynamic_cast<TComponent*>(form)); }
};

// The class the server makes for a spawn; 0 in the request leaves it to the server.
int SpawnedClass(const IXMLDOMElement& request)
{
    // Text that is not a number reads as 0, so it is handled like an explicit 0 and the rules
    // below choose the class.
    const int asked = StrToIntDef(request.attribute(QStringLiteral("spawn_class")), 0);
    if (asked != 0)
        return asked;
    const QString action = request.attribute(QStringLiteral("action"));
    const int from = StrToIntDef(request.attribute(QStringLiteral("class")), 0);
    if (action == QLatin1String("spawn_limdoc"))
        return 17;
    // A notice of class 15 gives 107, a source of any other class gives 105.
    if (action == QLatin1String("spawn_budgdistrib"))
        return from == 15 ? 107 : 105;
    // Other actions keep the source's class: spawn_upper from class 14 makes another 14.
    return from;
}

QString ClassCaption(int classNum)
{
    switch (classNum) {
    case 14: return QStringLiteral("уведомление о лимитах");
    case 15: return QStringLiteral("уведомление об изменении лимитов");
    case 105: return QStringLiteral("уведомление об ассигнованиях");
    case 107: return QStringLiteral("уведомление об изменении бюджетных ассигнований");
    case 17: return QStringLiteral("кассовый план");
    default: return QStringLiteral("документ класса %1").arg(classNum);
    }
}

// Prints the log from index from to its end; when nothing was sent since the mark, from equals the
// size and nothing is printed.
void PrintRequests(const EmulatedServer& server, int from, QTextStream& out)
{
    const QStringList& log = server.RequestLog();
    for (int i = from; i < log.size(); ++i)
        out << "  сервер получил: " << log.at(i) << Qt::endl;
}

} // namespace

namespace NoticeDemo {

void AnswerSpawns(EmulatedServer& server)
{
    // Static, so the handlers can use it after this function returns, and all of them share one
    // sequence: the first document gets 6001, the next 6002, whatever the action.
    static qint64 nextID = 6001;
    const auto answer = [](const IXMLDOMElement& request) {
        const int made = SpawnedClass(request);
        const qint64 id = nextID++;
        // One arg(id) fills both places of %2. If the first spawn is spawn_budgdistrib from class
        // 14, the reply carries CLASS_ID 105 and ID 6001, and the text names the same number.
        return QStringLiteral(R"(<RESULT><LOG><CHANGED CLASS_ID="%1" ID="%2"/><INFO>Создан документ: %3 № %2</INFO></LOG></RESULT>)")
            .arg(made)
            .arg(id)
            .arg(ClassCaption(made));
    };
    const std::pair<const char*, const char*> spawns[] = {
        {"EXDOC", "spawn_limdoc"},      {"EXDOC", "spawn_upper"},       {"EXDOC", "spawn_budgdistrib"},
        {"EXDOC", "spawn_exdoc"},       {"BUDGDISTRIB", "spawn_exdoc"}, {"BUDGDISTRIB", "spawn_limdoc"}};
    for (const auto& [root, action] : spawns)
        server.On(QString::fromLatin1(root), QString::fromLatin1(action), answer);
}

void SpawnFromEditor(TExDocDocForm& form, EmulatedServer& server, QTextStream& out)
{
    const int from = int(server.RequestCount());
    for (TAction* action : {form.actSpawnLimDoc, form.actSpawnUpperDoc}) {
        // Execute runs while the line is being printed; a false result adds the "unavailable" mark
        // and the loop goes on to the next action.
        out << "  " << action->Caption() << (action->Execute() ? "" : " (недоступно)") << Qt::endl;
    }
    PrintRequests(server, from, out);
}

std::unique_ptr<QWidget> RunList(const PluginLoader& plugin, EmulatedServer& server, const QString& sampleDir,
                                 QTextStream& out, QString* error)
{
    const TExportedClass* exported = plugin.Find("TExDocListForm");
    if (!exported) {
        *error = QStringLiteral("в модуле нет класса TExDocListForm");
        return nullptr;
    }
    // Created without an owner, so the holder alone is responsible for the form until release() at
    // the end.
    std::unique_ptr<QWidget, TFormDeleter> holder(dynamic_cast<QWidget*>(exported->Create(nullptr)));
    // Also null when Create returned nothing, so both failures end in the same error.
    auto* form = dynamic_cast<TExDocListForm*>(holder.get());
    if (!form) {
        *error = QStringLiteral("TExDocListForm из модуля не является списком документов");
        return nullptr;
    }
    // Static, so the node given to the form outlives this call and the returned window.
    static TTestClientTree tree;
    IClientObject* obj = tree.AddWindow(QStringLiteral("\\EXDOC\\List"));
    try {
        server.LoadProvidersFile(sampleDir + QStringLiteral("/notices.xml"));
        SysDM->AddDocumentStatus({14, 2, QStringLiteral("Утверждён")});
        SysDM->AddDocumentStatus({15, 2, QStringLiteral("Утверждён")});
        SysDM->AddOperType({1, QStringLiteral("Доведение лимитов")});
        form->Init(QStringLiteral("EXDOC"), obj, QStringLiteral("CLASS_ID=14,\"DOCUMENTCLASS_ID_LIST=14,15\""),
                   false);
        form->FilterPnlAction->SetChecked(true);
        form->pnl_StdListFilter->setVisible(true);
        form->RefreshList(false);
        out << form->Caption() << Qt::endl << GridText::Render(*form->Grid) << Qt::endl;

        // The first line of each notice.
        form->Grid->SelectedRows().Clear();
        TNDataStore* store = form->ExDocStore;
        // LINE_NUMBER is compared as text, and rows are selected by row ID, not by record index.
        const int lineField = store->GetFieldIndex(QStringLiteral("LINE_NUMBER"));
        for (int record = 0; record < store->GetRecordCount(); ++record)
            if (store->GetAsString(lineField, record) == QLatin1String("1"))
                form->Grid->SelectedRows().SetSelected(store->GetRowID(record), true);
        // Marked after RefreshList, so the list's own loading requests stay out of the printout.
        const int from = int(server.RequestCount());
        out << "  " << form->actSpawn_BudgDistrib->Caption() << " по "
            << form->Grid->SelectedRows().Count() << " строкам списка" << Qt::endl;
        form->actSpawn_BudgDistrib->Execute();
        PrintRequests(server, from, out);
    } catch (const Exception& e) {
        *error = e.Message();
        return nullptr;
    }
    return std::unique_ptr<QWidget>(holder.release());
}

} // namespace NoticeDemo
