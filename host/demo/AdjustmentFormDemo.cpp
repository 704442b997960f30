/*
 * Drives an adjustment form from the plugin's class table through a scripted set of edits and
 * reports them on a text stream. Run sets the organisation and estimate in the shared data
 * modules, creates the form, adds two groups of amount columns and only then initialises it. Three
 * lower lines are then worked on by ID: two are edited and one is deleted, and the upper line is
 * printed before and after. An exception during set-up ends the run with nullptr and a message,
 * while one inside an edit step is printed and the next step still runs. Text later renders both
 * grids of the form that Run returned.
 */
#include "host/demo/AdjustmentFormDemo.h"

#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/SysDM.h"
#include "budget_lines/adjustment/AdjustmentBase_Form.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "rtl/Exceptions.h"

#include <QTextStream>

namespace {

// Given to both SysDM and ExpenseDM in Run, so the two data modules agree on the organisation.
constexpr qint64 DemoOrgID = 10;
constexpr qint64 UpperEstimateID = 100;

// Frees the form through TComponent while Run still holds it. The pointer is kept as a QWidget, so
// the call has to cast sideways from one base class to the other.
struct TFormDeleter
{
    void operator()(QWidget* form) const { TComponent::Free(dynamic_cast<TComponent*>(form)); }
};

// A line's triples: "<what> <ID>: лимиты amount / change / total; ассигнования ...".
QString LineTriples(const QString& what, TNDataSet* lines)
{
    // Amounts are taken as display text, so the output shows them as the fields format them; the
    // ID is read as the plain value.
    auto text = [&](const char* name) { return lines->FieldByName(QString::fromLatin1(name))->DisplayText(); };
    // The several-argument form of arg replaces all eight markers in one pass, so a percent sign
    // inside a value can't be taken for a marker.
    return QStringLiteral("%1 %2: лимиты %3 / %4 / %5; ассигнования %6 / %7 / %8")
        .arg(what, lines->FieldByName(QStringLiteral("ID"))->AsString(), text("ASSIGN_AMT"), text("DASSIGN_AMT"),
             text("TASSIGN_AMT"), text("DISTRIB_AMT"), text("DDISTRIB_AMT"), text("TDISTRIB_AMT"));
}

QString LowerLine(TfrTreeBudgetLineEdit* lower) { return LineTriples(QStringLiteral("строка"), lower->cdsLines); }
QString UpperLine(TfrExpBudgetLines* upper) { return LineTriples(QStringLiteral("верхняя строка"), upper->cdsLines); }

// The money columns first, wide enough for their amounts (the snapshot shows them).
void MoneyFirst(TNDBGrid* grid)
{
    // The order of the names is the order of the columns from left to right.
    const char* const names[] = {"ASSIGN_AMT", "DASSIGN_AMT", "TASSIGN_AMT", "DISTRIB_AMT", "DDISTRIB_AMT", "TDISTRIB_AMT"};
    // Lives to the end of the function, so it spans every index and width change made in the loop.
    TNColumns::TUpdate update(grid->Columns());
    // Advances only when a column is found, so a missing one leaves no gap: without DASSIGN_AMT,
    // TASSIGN_AMT takes index 1 and DISTRIB_AMT index 2.
    int place = 0;
    for (const char* name : names)
        if (TNColumn* column = grid->Columns().ColumnByName(QString::fromLatin1(name))) {
            column->SetIndex(place++);
            column->SetWidth(150);
        }
}

} // namespace

namespace AdjustmentFormDemo {

std::unique_ptr<QWidget> Run(const PluginLoader& plugin, QTextStream& out, QString* error)
{
    const TExportedClass* exported = plugin.Find("TfrmAdjustmentBase");
    if (!exported) {
        *error = QStringLiteral("в модуле нет класса TfrmAdjustmentBase");
        // Leaves before the shared data modules are touched.
        return nullptr;
    }
    // The host's facts: the demo organisation's adjustment estimate.
    SysDM->SetOrgID(DemoOrgID);
    // The same estimate ID goes into SetOrgEstimate and SetEstimate, and both calls come before
    // the form is created.
    ExpenseDM->SetOrgEstimate(DemoOrgID, 2, UpperEstimateID);
    ExpenseDM->SetEstimate(UpperEstimateID, SysDM->BudgetID(), QStringLiteral("Свод бланков района"));

    TComponent* component = exported->Create(nullptr);
    // The class table yields a plain TComponent, so the real type has to be checked before the
    // form's members are used.
    auto* form = dynamic_cast<TfrmAdjustmentBase*>(component);
    if (!form) {
        // An object of another class was still created here, and nothing else owns it yet.
        TComponent::Free(component);
        *error = QStringLiteral("TfrmAdjustmentBase из модуля не является формой корректировки");
        return nullptr;
    }
    // From here every early return or exception frees the form through the deleter.
    std::unique_ptr<QWidget, TFormDeleter> owned(form);
    form->setObjectName(QStringLiteral("AdjustmentForm"));
    form->SetCaption(QStringLiteral("Корректировка бланка 100"));
    try {
        // As a derived form adds its columns.
        form->BeginChangeColumn();
        // The two arguments are equal descriptions, but each comes from its own NewColumn call
        // rather than being one object passed twice.
        form->AddColumn(form->NewColumn(QStringLiteral("ASSIGN_AMT"), QStringLiteral("DASSIGN_AMT"),
                                        QStringLiteral("TASSIGN_AMT"), QStringLiteral("Лимиты"),
                                        QStringLiteral("Лимиты (изменение)"), QStringLiteral("Лимиты (итого)"), true),
                        form->NewColumn(QStringLiteral("ASSIGN_AMT"), QStringLiteral("DASSIGN_AMT"),
                                        QStringLiteral("TASSIGN_AMT"), QStringLiteral("Лимиты"),
                                        QStringLiteral("Лимиты (изменение)"), QStringLiteral("Лимиты (итого)"), true));
        // The second group passes 6 as an extra argument, the precision of the allocation column.
        // The value typed further down, 1234.567891, uses exactly six decimal places.
        form->AddColumn(form->NewColumn(QStringLiteral("DISTRIB_AMT"), QStringLiteral("DDISTRIB_AMT"),
                                        QStringLiteral("TDISTRIB_AMT"), QStringLiteral("Ассигнования"),
                                        QStringLiteral("Ассигнования (изменение)"),
                                        QStringLiteral("Ассигнования (итого)"), true),
                        form->NewColumn(QStringLiteral("DISTRIB_AMT"), QStringLiteral("DDISTRIB_AMT"),
                                        QStringLiteral("TDISTRIB_AMT"), QStringLiteral("Ассигнования"),
                                        QStringLiteral("Ассигнования (изменение)"),
                                        QStringLiteral("Ассигнования (итого)"), true),
                        6);
        // The column change is closed before Init, so the form loads with both groups already
        // defined.
        form->EndChangeColumn();
        form->frTreeBudgetLineEdit->SetEditClientObjectName(QStringLiteral("EXPBUDGETLINE"));
        form->Init(nullptr, QString());
    } catch (const Exception& e) {
        *error = e.Message();
        // The message is already stored; leaving the scope frees the partly set-up form.
        return nullptr;
    }
    TfrTreeBudgetLineEdit* lower = form->frTreeBudgetLineEdit;
    MoneyFirst(form->frUpperLines->Grid);
    MoneyFirst(lower->Grid);
    // The starting state of the upper line, to be compared with the same line printed after the
    // edits.
    out << "Бланк: " << form->edtEstimate->Text() << "; " << UpperLine(form->frUpperLines) << Qt::endl;
    // Runs one edit and prints the lower dataset's current row, so the edit must leave the cursor
    // on the row it changed. An Exception becomes a line of output and doesn't stop the later
    // steps.
    auto step = [&](const QString& what, const std::function<void()>& fn) {
        try {
            fn();
            out << what << ": " << LowerLine(lower) << Qt::endl;
        } catch (const Exception& e) {
            out << what << " не выполнено: " << e.Message() << Qt::endl;
        }
    };
    step(QStringLiteral("Итог изменён"), [&] {
        lower->cdsLines->Locate(QStringLiteral("ID"), Variant(QStringLiteral("1001")));
        lower->cdsLines->FieldByName(QStringLiteral("TASSIGN_AMT"))->SetText(QStringLiteral("7300000"));
    });
    step(QStringLiteral("Изменение введено (ассигнования, 6 знаков)"), [&] {
        // Change entry is switched on just for this edit and off again before the row is printed.
        lower->SetDeltaEditMode(true);
        lower->cdsLines->Locate(QStringLiteral("ID"), Variant(QStringLiteral("1002")));
        lower->cdsLines->FieldByName(QStringLiteral("DDISTRIB_AMT"))->SetText(QStringLiteral("1234.567891"));
        lower->SetDeltaEditMode(false);
    });
    lower->cdsLines->Locate(QStringLiteral("ID"), Variant(QStringLiteral("1003")));
    out << "Удалена: " << LowerLine(lower) << Qt::endl;
    lower->DeleteRow();
    out << "Суммы верхней строки: " << UpperLine(form->frUpperLines) << Qt::endl;
    form->resize(1400, 760);
    // Hands the form from the custom deleter to a plain unique_ptr, so the caller destroys it as a
    // QWidget.
    return std::unique_ptr<QWidget>(owned.release());
}

QString Text(QWidget& window)
{
    // The cast works on the address, so a window of another class gives null instead of throwing,
    // and the result is then an empty text.
    auto* form = dynamic_cast<TfrmAdjustmentBase*>(&window);
    if (!form)
        return QString();
    return QStringLiteral("Верхние строки:\n") + GridText::Render(*form->frUpperLines->Grid, 16)
           + QStringLiteral("\nСтроки нижних бланков под текущей верхней строкой:\n")
           + GridText::Render(*form->frTreeBudgetLineEdit->Grid, 16);
}

}
