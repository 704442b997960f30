/*
 * Drives the standard forms through a small line dialog: XML goes in, is edited and comes out on
 * OK, parameters go to the registry and back, and a shown window is measured against its buttons.
 * The dialog logs the overrides that OK calls, so the tests can check their order as well as the
 * result. Forms are made with Create and released with TComponent::Free, and one test relies on
 * that release to detach the form from its client object.
 */
#include "Brondal/Utils.h"
#include "Veskar/StdForms.h"
#include "controls/Actions.h"
#include "controls/ImageList.h"
#include "host/testing/TestHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// A line dialog as the module writes one: overrides of the framework's virtuals.
class TLineDialog : public TStdDocumentForm
{
public:
    using TStdDocumentForm::TStdDocumentForm;
    // Also the last part of the registry key under which the form's parameters are stored, so
    // another name here moves them.
    QString ClassName() const override { return QStringLiteral("TLineDialog"); }

    void XMLToForm(const IXMLDOMElement& Element) override { Amount = Utils::GetStrAttr(Element, QStringLiteral("AMOUNT")); }
    void FormToXML(IXMLDOMElement& Element) override
    {
        Log << QStringLiteral("FormToXML");
        Element.setAttribute(QStringLiteral("AMOUNT"), Amount);
    }
    // Throwing is how a form refuses OK: FormToXML and Save come after this step and are then not
    // reached.
    void Validate() override
    {
        Log << QStringLiteral("Validate");
        if (Amount.isEmpty())
            throw Exception(QStringLiteral("Не задана сумма"));
    }
    void Save() override { Log << QStringLiteral("Save"); }
    // Logging ClassName shows when the hook runs: called from a base constructor, it would not
    // reach this class's overrides.
    void FormCreate() override { Log << QStringLiteral("FormCreate:") + ClassName(); }
    void SetFormParams(const TStrings& Params) override { Loaded = Params.Values(QStringLiteral("Width")); }
    // Written as a name=value pair, which lets SetFormParams look up "Width" and get "240".
    void GetFormParams(TStrings& Params) override { Params.Add(QStringLiteral("Width=240")); }

    QString Amount;
    QString Loaded;
    QStringList Log;
};
}

TEST(StdDocumentForm, XmlRoundTripThroughOk)
{
    auto* form = Create<TLineDialog>(nullptr);
    EXPECT_EQ(form->Log, QStringList{QStringLiteral("FormCreate:TLineDialog")});
    form->Init(QStringLiteral("BUDGETLINE"), nullptr);
    form->SetXMLData(QStringLiteral("<BUDGETLINE ID=\"5\" AMOUNT=\"10.5\"/>"));
    EXPECT_EQ(form->Amount, QStringLiteral("10.5"));
    form->Amount = QStringLiteral("12");
    // Removes the FormCreate entry, leaving only what OK causes.
    form->Log.clear();
    // Stands in for the user and must be queued before ShowModal, which would otherwise have
    // nobody to press OK. The value it returns becomes the result of ShowModal.
    TestHost().ModalRunner().QueueHandler([form](QWidget* w) {
        EXPECT_EQ(w, form);
        form->OkAction()->Execute();
        return form->ModalResult();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Log, (QStringList{QStringLiteral("Validate"), QStringLiteral("FormToXML"), QStringLiteral("Save")}));
    // ID was never read by the dialog, yet it survives, because OK writes into the element that
    // was loaded.
    EXPECT_EQ(form->GetXMLData(), QStringLiteral("<BUDGETLINE ID=\"5\" AMOUNT=\"12\"/>"));
    TComponent::Free(form);
}

TEST(StdDocumentForm, FailedValidationKeepsTheFormOpen)
{
    auto* form = Create<TLineDialog>(nullptr);
    form->Init(QStringLiteral("BUDGETLINE"), nullptr);
    // A direct call lets the exception out to the caller, and the result must still be mrNone.
    EXPECT_THROW(form->OkActionExecute(form), Exception);
    EXPECT_EQ(form->ModalResult(), mrNone);
    // Through the button the guard shows the error and the form stays.
    form->OkButton()->click();
    EXPECT_EQ(form->ModalResult(), mrNone);
    // Only the click is recorded, since the exception of the direct call was caught by the test.
    ASSERT_EQ(TestHost().Errors().Errors().size(), 1u);
    EXPECT_EQ(TestHost().Errors().Errors()[0].Message, QStringLiteral("Не задана сумма"));
    // With no XML handed in, OK writes a new element named after the document.
    form->Amount = QStringLiteral("1");
    form->CancelAction()->Execute();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    // The form is not running modally, so the earlier cancel merely left a result, which OK now
    // replaces.
    form->OkActionExecute(form);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(form->GetXMLData(), QStringLiteral("<BUDGETLINE AMOUNT=\"1\"/>"));
    TComponent::Free(form);
}

// Parsing has to succeed before anything is replaced: after the broken string both the field and
// the element still hold 3.
TEST(StdDocumentForm, MalformedXmlRaisesAndKeepsTheElement)
{
    auto* form = Create<TLineDialog>(nullptr);
    form->SetXMLData(QStringLiteral("<A AMOUNT=\"3\"/>"));
    EXPECT_THROW(form->SetXMLData(QStringLiteral("<A")), Exception);
    EXPECT_EQ(form->Amount, QStringLiteral("3"));
    EXPECT_EQ(form->GetXMLData(), QStringLiteral("<A AMOUNT=\"3\"/>"));
    TComponent::Free(form);
}

TEST(StdCustomForm, ParamsThroughSettingsAndNotifications)
{
    auto* form = Create<TLineDialog>(nullptr);
    form->SaveParams();
    TRegistry reg;
    // False means the key is not created when absent, so this passes only if SaveParams wrote it.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn2\\Forms\\TLineDialog"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Width")), QStringLiteral("240"));
    form->LoadParams();
    EXPECT_EQ(form->Loaded, QStringLiteral("240"));

    TTestClientObject* obj = TestHost().Tree().AddWindow(QStringLiteral("\\EXPBUDGETEDITOR\\Line"));
    form->Init(obj, QStringLiteral("A=1"));
    EXPECT_EQ(form->GetObj(), obj);
    EXPECT_EQ(obj->NotifyHandler(), form);
    TComponent::Free(form);
    // Freeing the form must clear the handler, or the object would keep a pointer to a destroyed
    // form.
    EXPECT_EQ(obj->NotifyHandler(), nullptr);
}

TEST(StdCustomForm, OpensWideEnoughForItsButtonsWhateverItsDefinedMinimum)
{
    // The definition's minimum is narrower than the row of buttons below it.
    auto* form = Create<TStdCustomForm>(nullptr);
    // Two captions this long do not fit in 200 pixels, so the form has to open wider than its
    // definition asks.
    form->setMinimumSize(200, 100);
    form->resize(200, 100);
    auto* layout = new QHBoxLayout(form);
    TActionList actions(nullptr);
    actions.SetImages(ResModule::Images());
    TAction spawn(nullptr);
    spawn.SetActionList(&actions);
    spawn.SetCaption(QStringLiteral("Создать для вышестоящей бланка расходов"));
    spawn.SetImageIndex(8);
    auto* button = new QToolButton(form);
    new TButtonActionLink(&spawn, button);
    auto* other = new QToolButton(form);
    other->setText(QStringLiteral("Создать кассовый план"));
    new TButtonActionLink(&spawn, other);
    layout->addWidget(button);
    layout->addWidget(other);

    // Showing is what triggers the layout, and this attribute lets it happen without a window on
    // screen. Pending layout events are then processed before the widths are read.
    form->setAttribute(Qt::WA_DontShowOnScreen, true);
    form->show();
    QApplication::processEvents();
    // Compared with the size hint rather than a pixel count, because fonts and styles differ
    // between machines.
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_GE(other->width(), other->sizeHint().width());
    EXPECT_FALSE(button->icon().isNull());
    // A QToolButton with an icon shows only the icon by default, which would hide the caption.
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    TComponent::Free(form);
}
