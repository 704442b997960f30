/*
 * Puts two line frames from the plugin into one window and runs scripted edits on the lower one.
 * Create builds both frames, gives them the same amount columns, loads each with its own estimate
 * filter and finally links the lower frame to the upper one. RunEdits moves the upper cursor, then
 * inserts, updates, deletes, copies and pastes lower lines, printing the row concerned from the
 * dataset's cursor. The window owns both frames through raw pointers, and its destructor undoes
 * the link before freeing them.
 */
#include "host/demo/AdjustmentLinesWindow.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"
#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"
#include "host/demo/GridText.h"
#include "host/demo/PluginLoader.h"
#include "rtl/Exceptions.h"
#include "services/MessageBox.h"

#include <QLabel>
#include <functional>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Pairs of field name and caption. Both frames take their columns from here, so the layouts agree
// in content and order.
const char* const kAmounts[][2] = {{"ASSIGN_AMT", "Лимиты всего"}, {"DISTRIB_AMT", "Ассигнования всего"}};

// Creates a component by its exported class name and checks that it is a T. Returns nullptr with
// the error set when the class is missing or the type differs; otherwise the caller owns the
// frame, which has no parent yet.
template <class T>
T* CreateFrame(const PluginLoader& plugin, const char* className, QString* error)
{
    const TExportedClass* exported = plugin.Find(className);
    if (!exported) {
        *error = QStringLiteral("в модуле нет класса %1").arg(QString::fromLatin1(className));
        return nullptr;
    }
    TComponent* component = exported->Create(nullptr);
    auto* frame = dynamic_cast<T*>(component);
    if (!frame) {
        // The cast has failed, so frame is already null and the return below passes that on once
        // the object is freed.
        TComponent::Free(component);
        *error = QStringLiteral("%1 из модуля не является рамкой строк").arg(QString::fromLatin1(className));
    }
    return frame;
}

// The owner's column set-up: the amounts, then the line-key profile.
void AddAmounts(TfrExpBudgetLines* frame, TfrEditableExpBudgetLines* editable)
{
    for (const auto& [name, caption] : kAmounts) {
        // The store gets the field definition first, then the dataset gets a field of the same
        // name, and the grid column is built on that field.
        Dbutils::AddCurrencyFieldDef(frame->LinesDataStore, QString::fromLatin1(name), false);
        TField* field = Dbutils::AddCurrencyField(frame->cdsLines, QString::fromLatin1(name), QString::fromUtf8(caption));
        Dbutils::AddColumn(frame->Grid, field, fvtSum)->SetWidth(120);
        // The upper frame is passed with a null editable, so its amounts are never registered for
        // editing.
        if (editable)
            editable->AddEditableField(field);
    }
    // Applied once, after all the amount columns exist.
    frame->ApplyProfile();
}

// Builds a LINE element from the three codes and the amount given; the recipient, the grant and
// the other codes are fixed. Only ASSIGN_AMT is set, and DISTRIB_AMT is left out.
IXMLDOMElement Line(const QString& kfsr, const QString& kcsr, const QString& kvr, const QString& amount)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement line = doc.appendChild(doc.createElement(QStringLiteral("LINE")));
    const std::pair<const char*, QString> cells[] = {
        {"RECIPIENT_ID", QStringLiteral("11")}, {"KFSR_CODE", kfsr},  {"KCSR_CODE", kcsr},
        {"KVR_CODE", kvr},                      {"KESR_CODE", QStringLiteral("226")},
        {"KADMR_CODE", QStringLiteral("901")},  {"KDF_CODE", QStringLiteral("00")},
        {"KDE_CODE", QStringLiteral("000")},    {"KDR_CODE", QStringLiteral("000")},
        {"PURPOSEFULGRANT_ID", QStringLiteral("0")}, {"ASSIGN_AMT", amount}};
    for (const auto& [name, value] : cells)
        line.setAttribute(QString::fromLatin1(name), value);
    return line;
}

// Describes the frame's current row, so callers must place the cursor first. The codes are plain
// values, the amount is display text.
QString LineText(TfrExpBudgetLines* frame)
{
    TNDataSet* lines = frame->cdsLines;
    return QStringLiteral("строка %1 (%2, %3, %4): %5")
        .arg(lines->FieldByName(QStringLiteral("ID"))->AsString(),
             lines->FieldByName(QStringLiteral("KFSR_CODE"))->AsString(),
             lines->FieldByName(QStringLiteral("KCSR_CODE"))->AsString(),
             lines->FieldByName(QStringLiteral("KVR_CODE"))->AsString(),
             lines->FieldByName(QStringLiteral("ASSIGN_AMT"))->DisplayText());
}

} // namespace

std::unique_ptr<TAdjustmentLinesWindow> TAdjustmentLinesWindow::Create(const PluginLoader& plugin, QString* error)
{
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<TAdjustmentLinesWindow> window(new TAdjustmentLinesWindow);
    window->setObjectName(QStringLiteral("AdjustmentLines"));
    window->setWindowTitle(QStringLiteral("Строки корректировки: бланк 100 и его бланк 101"));
    try {
        // Each frame goes straight into its member, so any later return or exception lets the
        // window's destructor free it.
        window->FUpper = CreateFrame<TfrExpBudgetLines>(plugin, "TfrExpBudgetLines", error);
        window->FLower = CreateFrame<TfrEditableExpBudgetLines>(plugin, "TfrEditableExpBudgetLines", error);
        // CreateFrame has already written the error.
        if (!window->FUpper || !window->FLower)
            return nullptr;
        // Adding the frames to the layout makes them children of the window. With stretch factors
        // 1 and 2, the lower frame gets about twice the height of the upper one.
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QStringLiteral("Строки бланка 100")));
        layout->addWidget(window->FUpper, 1);
        layout->addWidget(new QLabel(QStringLiteral("Строки бланка 101 (следуют за текущей строкой и колонками)")));
        layout->addWidget(window->FLower, 2);

        // Columns and editable fields are defined before Init loads the lines.
        AddAmounts(window->FUpper, nullptr);
        AddAmounts(window->FLower, window->FLower);
        window->FLower->SetEditClientObjectName(QStringLiteral("EXPBUDGETLINE"));
        window->FUpper->Init(nullptr, nullptr, QStringLiteral("ESTIMATE_ID=100"));
        window->FLower->Init(nullptr, nullptr, QStringLiteral("ESTIMATE_ID=101"));
        // Linked only after both frames are loaded. The lower frame follows the upper row by both
        // codes together, while LinkGrid ties the column layouts.
        window->FLower->LinkToFrame(window->FUpper, QStringLiteral("KFSR_CODE;KCSR_CODE"));
        window->FLower->LinkGrid(window->FUpper);
    } catch (const Exception& e) {
        *error = e.Message();
        return nullptr;
    }
    window->resize(1400, 760);
    return window;
}

TAdjustmentLinesWindow::~TAdjustmentLinesWindow()
{
    // Create can fail before the lower frame exists, hence the check. The link is undone while
    // both frames are still alive.
    if (FLower)
        FLower->UnLinkGrid();
    // The follower goes before the frame it follows. Both are freed here, before the QWidget
    // destructor deletes the children that remain.
    TComponent::Free(FLower);
    TComponent::Free(FUpper);
}

void TAdjustmentLinesWindow::RunEdits(QTextStream& out)
{
    // Runs one edit and prints the lower frame's current row; an Exception is reported and the
    // later edits go on.
    auto step = [&](const QString& what, const std::function<void()>& fn) {
        try {
            fn();
            out << what << ": " << LineText(FLower) << Qt::endl;
        } catch (const Exception& e) {
            out << what << " не выполнено: " << e.Message() << Qt::endl;
        }
    };
    // The upper frame's third line: the lower frame follows it.
    FUpper->cdsLines->First();
    FUpper->cdsLines->Next();
    FUpper->cdsLines->Next();
    // Only the upper cursor was moved, so the lower row printed here shows the effect of the link.
    out << "Текущая верхняя строка: " << LineText(FUpper) << "; нижняя следует: " << LineText(FLower) << Qt::endl;

    step(QStringLiteral("Добавлена"), [&] {
        FLower->InsertRow(Line(QStringLiteral("0113"), QStringLiteral("0310100590"), QStringLiteral("323"),
                               QStringLiteral("125000")));
    });
    step(QStringLiteral("Изменена"), [&] {
        // The element carries a single attribute, the new amount, with no ID in it.
        IXMLDOMDocument doc = NewDocument();
        IXMLDOMElement changed = doc.appendChild(doc.createElement(QStringLiteral("LINE")));
        changed.setAttribute(QStringLiteral("ASSIGN_AMT"), QStringLiteral("999000"));
        FLower->cdsLines->Locate(QStringLiteral("ID"), Variant(QStringLiteral("1001")));
        FLower->UpdateRow(changed);
    });
    // The last row is printed before DeleteRow, while it is still the current one.
    FLower->cdsLines->Last();
    out << "Удалена (скрыта, остаётся для сохранения): " << LineText(FLower) << Qt::endl;
    FLower->DeleteRow();

    // Copy two lines and paste them back with adding: their amounts double.
    for (const char* id : {"1001", "1002"}) {
        FLower->cdsLines->Locate(QStringLiteral("ID"), Variant(QString::fromLatin1(id)));
        // Marks just the current row, so the loop builds up a selection of two lines.
        FLower->Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    // Copy fills this LINES element and paste reads the same one, so the exchange stays inside the
    // function.
    IXMLDOMDocument clip = NewDocument();
    IXMLDOMElement lines = clip.appendChild(clip.createElement(QStringLiteral("LINES")));
    FLower->InternalCopy(lines);
    FLower->SetOverExistedMode(oemAdd);
    try {
        FLower->InternalPaste(lines);
        for (const char* id : {"1001", "1002"}) {
            // Each line is looked up again by ID, so the output doesn't depend on where the paste
            // left the cursor.
            FLower->cdsLines->Locate(QStringLiteral("ID"), Variant(QString::fromLatin1(id)));
            out << "Вставлена с добавлением: " << LineText(FLower) << Qt::endl;
        }
    } catch (const Exception& e) {
        out << "Вставка не выполнена: " << e.Message() << Qt::endl;
    }
    FLower->LocateFirstLinkedRow();
    // Prints "да" when the frame still holds changes that have not been saved.
    out << "Изменения не сохранены: " << (FLower->IsModified() ? "да" : "нет") << Qt::endl;
}

QString TAdjustmentLinesWindow::Text() const
{
    // Dereferences both frames, so it needs a window that Create returned successfully.
    return QStringLiteral("Бланк 100:\n") + GridText::Render(*FUpper->Grid) + QStringLiteral("\nБланк 101:\n")
           + GridText::Render(*FLower->Grid);
}
