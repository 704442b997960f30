/*
 * Gives a line edit and a popup calendar one path for user input: typed text passes through
 * EnterText, a calendar choice goes straight to Pick, and Pick stores the date, shows it and
 * notifies. Dates set from code or loaded from a field go through ShowDate and notify nobody. The
 * bound editor overrides Pick to write its field first, and observes a data set to reload the
 * shown date.
 */
#include "Brondal/DateEdit.h"

#include "services/Guard.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {

// QLineEdit's own blank beside its text.
constexpr int LineEditTextMargin = 2;

} // namespace

// ---- TNDateEdit ------------------------------------------------------------------

TNDateEdit::TNDateEdit(QWidget* parent) : QWidget(parent), TComponent(nullptr) { Build(); }

TNDateEdit::TNDateEdit(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) { Build(); }

TNDateEdit::~TNDateEdit() { delete FCalendar; }

void TNDateEdit::Build()
{
    FEdit = new QLineEdit(this);
    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("…"));
    // A click on the button leaves the focus in the line edit, so it does not by itself end
    // editing.
    FButton->setFocusPolicy(Qt::NoFocus);
    // As wide as a whole date: the line edit's frame and margins around the text.
    QStyleOptionFrame option;
    option.initFrom(FEdit);
    const QSize text(FEdit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 2 * LineEditTextMargin,
                     FEdit->fontMetrics().height());
    FEdit->setMinimumWidth(FEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, FEdit).width());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);

    connect(FEdit, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { EnterText(FEdit->text()); }); });
    connect(FButton, &QToolButton::clicked, this, [this] { runGuarded([this] { ShowCalendar(); }); });
}

void TNDateEdit::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TNDateEdit::SetDate(TDateTime value) { ShowDate(value); }

// FDate is written only here, together with its text. setText also resets the line edit's modified
// flag, which LoadFromField reads as a sign of typing.
void TNDateEdit::ShowDate(TDateTime value)
{
    FDate = value;
    FEdit->setText(DateToStr(value));
}

QString TNDateEdit::Text() const { return FEdit->text(); }

void TNDateEdit::SetMaxLength(int length)
{
    FMaxLength = length > 0 ? length : 0;
    // 32767 is QLineEdit's own default limit; zero and negative lengths both lead to it.
    FEdit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TNDateEdit::Pick(TDateTime value)
{
    // The date is stored before the handler runs, so OnClick reads the new one. If the handler
    // raises, dateChosen is not emitted.
    ShowDate(value);
    if (OnClick)
        OnClick(this);
    emit dateChosen();
}

void TNDateEdit::EnterText(const QString& text)
{
    // editingFinished can come twice, on Enter and again on leaving. After the first pick the text
    // matches the date, so the second call stops here.
    if (text == DateToStr(FDate))
        return;
    if (text.trimmed().isEmpty()) {
        Pick(TDateTime());
        return;
    }
    TDateTime value;
    try {
        value = StrToDate(text);
    } catch (...) {
        ShowDate(FDate);   // the typed text goes, the date stays
        throw;
    }
    Pick(value);
}

void TNDateEdit::ShowCalendar()
{
    if (!FCalendar) {
        // A top-level popup: no Qt parent, freed with the editor.
        FCalendar = new QCalendarWidget(nullptr);
        FCalendar->setWindowFlags(Qt::Popup);
        auto picked = [this](QDate date) {
            FCalendar->hide();
            runGuarded([this, date] { Pick(QDateToDateTime(date)); });
        };
        connect(FCalendar, &QCalendarWidget::clicked, this, picked);
        connect(FCalendar, &QCalendarWidget::activated, this, picked);
    }
    // An empty editor opens on today. Selecting from code emits neither clicked nor activated, so
    // Date stays empty until the user picks.
    FCalendar->setSelectedDate(FDate.IsEmpty() ? QDate::currentDate() : DateTimeToQDate(FDate));
    FCalendar->move(mapToGlobal(QPoint(0, height())));
    FCalendar->show();
}

// ---- TNDBDateEdit ------------------------------------------------------------------

TNDBDateEdit::TNDBDateEdit(QWidget* parent) : TNDateEdit(parent) { SetMaxLength(10); }

TNDBDateEdit::TNDBDateEdit(TComponent* owner, QWidget* parent) : TNDateEdit(owner, parent) { SetMaxLength(10); }

TNDBDateEdit::~TNDBDateEdit()
{
    TDataSource::SwitchBound(FDataSource, nullptr, this);
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TNDBDateEdit::SetDataSource(TDataSource* source)
{
    TDataSource::SwitchBound(FDataSource, source, this);
    Rebind();
}

void TNDBDateEdit::DataSourceDestroyed(TDataSource*)
{
    // The source is going away, so its pointer is just dropped; the data set may live on and must
    // stop notifying this control.
    FDataSource = nullptr;
    TNDataSet::SwitchObserved(FDataSet, nullptr, this);
    ShowDate(TDateTime());
}

void TNDBDateEdit::SetDataField(const QString& name)
{
    FDataField = name;
    Rebind();
}

TField* TNDBDateEdit::Field() const
{
    return FDataSet && !FDataField.isEmpty() ? FDataSet->FindField(FDataField) : nullptr;
}

void TNDBDateEdit::Rebind()
{
    TNDataSet::SwitchObserved(FDataSet, FDataSource ? FDataSource->DataSet() : nullptr, this);
    LoadFromField();
}

void TNDBDateEdit::LoadFromField(bool KeepTyped)
{
    const TField* field = Field();
    const Variant value = field ? field->Value() : Variant::Null();   // Null when closed or no row
    const TDateTime date = value.IsNull() ? TDateTime() : field->AsDateTime();
    // If the field still holds 01.03.2024 and the user has typed 05.0, the typing stays; once the
    // field holds another date, that date replaces it.
    if (KeepTyped && date == Date() && LineEdit()->isModified())
        return;
    ShowDate(date);
}

void TNDBDateEdit::DataSetDestroyed(TNDataSet*)
{
    FDataSet = nullptr;
    ShowDate(TDateTime());
}

void TNDBDateEdit::Pick(TDateTime value)
{
    if (TField* field = Field()) {
        try {
            if (FDataSet->State() == dsBrowse)
                FDataSet->Edit();   // false on an empty data set: the write below raises
            if (value.IsEmpty())
                field->Clear();
            else
                field->SetAsDateTime(value);
        } catch (...) {
            // Drops the rejected input. The base Pick is not reached, so neither OnClick nor
            // dateChosen follows a failed write.
            LoadFromField();
            throw;
        }
    }
    TNDateEdit::Pick(value);
}
