// The framework's data-control helpers: committing the pending edits of the
// controls an owner holds, and the required-field stop.
#include "Brondal/DateEdit.h"
#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "Veskar/Client_utils.h"
#include "Veskar/ReferenceEdit.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(ClientUtils, ApplyAllDBControlsCommitsWhatTheUserTypedInOwnedControls)
{
    TNDataStore store;
    store.FieldData().Add(QStringLiteral("NAME"), dtString, 40);
    store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
    store.Open();
    store.AddRow(TNRow{"Школа", ""});
    TNDataSet dataSet;
    TField* name = dataSet.AddField<TStringField>(QStringLiteral("NAME"));
    TField* date = dataSet.AddField<TDateTimeField>(QStringLiteral("DOC_DATE"));
    dataSet.SetDataStore(&store);
    dataSet.Open();
    TDataSource source;
    source.SetDataSet(&dataSet);

    // The grid belongs to the form, the date editor to a frame of the form.
    TComponent form(nullptr);
    // The owner chain is form to grid, and form to frame to date editor. Only the form is passed
    // to ApplyAllDBControls, so the date is committed only if the search goes down into nested
    // owners.
    auto* grid = new TNDBGrid(&form);
    grid->SetDataSource(&source);
    Dbutils::AddColumn(grid, name, fvtNon);
    TComponent frame(&form);
    auto* dateEdit = new TNDBDateEdit(&frame, nullptr);
    dateEdit->SetDataSource(&source);
    dateEdit->SetDataField(QStringLiteral("DOC_DATE"));
    // The grid is shown and pending events are handled before its in-place editor is opened and
    // looked up.
    grid->show();
    QApplication::processEvents();

    // Nothing typed: nothing written.
    const QModelIndex cell = grid->Model()->index(0, 0);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // An open editor with no changes must not be written back, or merely visiting a cell would put
    // the data set into edit state.
    Client_utils::ApplyAllDBControls(&form);
    EXPECT_EQ(dataSet.State(), dsBrowse);

    // With the old text selected, the typed letter replaces Школа instead of being added to it.
    // Sending a real key event also marks the editor as modified, as a user's typing would.
    editor->selectAll();
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("Т"));
    QApplication::sendEvent(editor, &key);
    const auto typeDate = [&](const QString& text) {
        dateEdit->LineEdit()->setText(text);
        // QLineEdit::setText clears the modified flag, so it has to be set by hand for the text to
        // pass as typed.
        dateEdit->LineEdit()->setModified(true);   // as typing leaves it
    };
    typeDate(QStringLiteral("05.03.2024"));
    Client_utils::ApplyAllDBControls(&form);
    // The values reach the fields but the record is not posted: the data set stays in edit state,
    // and saving or cancelling is left to the caller.
    EXPECT_EQ(dataSet.State(), dsEdit);
    EXPECT_EQ(name->AsString(), QStringLiteral("Т"));
    EXPECT_EQ(date->AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_TRUE(grid->EditorMode());   // the editor stays open

    // A text the field refuses reaches the caller.
    typeDate(QStringLiteral("31.02.2024"));
    EXPECT_THROW(Client_utils::ApplyAllDBControls(&form), EConvertError);
    // Leaves the edit state that the earlier commit began.
    dataSet.Cancel();
    // A null owner is accepted and does nothing that raises an error.
    Client_utils::ApplyAllDBControls(nullptr);
}

TEST(ClientUtils, RequireFieldStopsSilentlyOnAnEmptyEditor)
{
    QLineEdit line;
    QComboBox combo;
    TNDateEdit date;
    TReferenceEdit reference;
    // Covers four editor kinds, whose emptiness shows differently: no text, no current item, no
    // date and no value. The stop is an EAbort, the exception conventionally used to break off
    // without a message.
    for (QWidget* editor : std::initializer_list<QWidget*>{&line, &combo, &date, &reference})
        EXPECT_THROW(Client_utils::RequireField(editor, true), EAbort) << editor->metaObject()->className();
    line.setText(QStringLiteral("  "));
    // Text made only of blanks counts as empty. The second argument switches the check, so the
    // same content passes once it is false.
    EXPECT_THROW(Client_utils::RequireField(&line, true), EAbort);
    EXPECT_NO_THROW(Client_utils::RequireField(&line, false));

    line.setText(QStringLiteral("101"));
    // Adding the first item to an empty combo box also makes it current, so no separate selection
    // is needed.
    combo.addItem(QStringLiteral("Смета 101"));
    date.SetDate(EncodeDate(2024, 3, 5));
    reference.SetValue(Variant(qint64(101)));
    for (QWidget* editor : std::initializer_list<QWidget*>{&line, &combo, &date, &reference})
        EXPECT_NO_THROW(Client_utils::RequireField(editor, true)) << editor->metaObject()->className();
    // A missing editor passes even when the field is required.
    EXPECT_NO_THROW(Client_utils::RequireField(nullptr, true));
}

} // namespace
