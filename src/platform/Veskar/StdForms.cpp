/*
 * Joins a QDialog to the host object it serves, and builds on that the OK/Cancel/Apply cycle
 * around an XML element. A form hooks itself into the object in Init and unhooks in its
 * destructor, so both must agree on who the handler is. Settings travel as NAME=VALUE lines
 * between the virtual GetFormParams/SetFormParams pair and the registry. In an object form the
 * three actions lead to virtual methods; OK is Apply plus a modal result, so whatever stops Apply
 * also keeps the window open.
 */
#include "Veskar/StdForms.h"

#include "Brondal/Utils.h"
#include "controls/ImageList.h"
#include "Veskar/ReferenceEdit.h"
#include "services/Guard.h"
#include "services/ModalRunner.h"
#include "services/Settings.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLayout>
#include <QShowEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// ---- TStdCustomForm ----

TStdCustomForm::TStdCustomForm(TComponent* owner, QWidget* parent) : QDialog(parent), TComponent(owner) {}

// The handler is cleared only while it is still this form: another window may have hooked itself
// into the same object since, and must keep its notifications.
TStdCustomForm::~TStdCustomForm()
{
    if (FObj && FObj->NotifyHandler() == this)
        FObj->SetNotifyHandler(nullptr);
}

void TStdCustomForm::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TStdCustomForm::AfterConstruction()
{
    TComponent::AfterConstruction();
    FormCreate();
}

// May be called again with another object: the old one is released first, unless some other
// handler has replaced this form there. Obj may be null, which leaves the form without
// notifications.
void TStdCustomForm::Init(IClientObject* Obj, const QString& Params)
{
    if (FObj && FObj != Obj && FObj->NotifyHandler() == this)
        FObj->SetNotifyHandler(nullptr);
    FObj = Obj;
    FInitParams = Params;
    if (Obj)
        Obj->SetNotifyHandler(this);
}

// Processed is set only when an editor of this form took the child's result; otherwise the
// caller's value stays, so an override can call this first and then look at the event itself.
void TStdCustomForm::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant&, uint16_t& Processed)
{
    if (EventCode == NE_CHILD_RESULT && TCustomReferenceEdit::DeliverChildResult(this, Sender))
        Processed = kProcessed;
}

void TStdCustomForm::GetFormParams(TStrings&) {}

void TStdCustomForm::SetFormParams(const TStrings&) {}

QString TStdCustomForm::GetFormRegistryKey() const { return Utils::RegFormsPath() + ClassName(); }

// Writes over the key without clearing it: a value stored earlier whose name is absent from the
// list now stays and comes back with LoadParams. A setting that can become empty therefore needs a
// line of its own with an empty value.
void TStdCustomForm::SaveParams()
{
    TStringList params;
    GetFormParams(params);
    TRegistry registry;
    if (!registry.OpenKey(QLatin1Char('\\') + GetFormRegistryKey(), true))
        return;
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Names(i);
        if (!name.isEmpty())
            registry.WriteString(name, params.ValueFromIndex(i));
    }
}

// With no key SetFormParams is not called at all and the window keeps its state; a key without
// values does call it, with an empty list.
void TStdCustomForm::LoadParams()
{
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(QLatin1Char('\\') + GetFormRegistryKey()))
        return;
    TStringList params;
    for (const QString& name : registry.GetValueNames())
        params.Add(name + QLatin1Char('=') + registry.ReadString(name));
    SetFormParams(params);
}

void TStdCustomForm::AfterExecDocXML(const IXMLDOMElement&, std::exception_ptr&) {}

void TStdCustomForm::SetModalResult(int result)
{
    // The result is stored even when no modal window is showing, but ShowModal resets it at its
    // start, so a value set beforehand does not close the dialog.
    FModalResult = result;
    if (result != mrNone && isVisible() && isModal())
        done(result);
}

int TStdCustomForm::ShowModal()
{
    FModalResult = mrNone;
    const int result = Services::ModalRunner()->runModal(this);
    // QDialog::Rejected is 0, the same value as an unset result, so it is turned into mrCancel and
    // callers can tell a cancelled run from none.
    FModalResult = result == QDialog::Rejected ? mrCancel : result;
    return FModalResult;
}

bool TStdCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TStdCustomForm::reject()
{
    // Starts as false so that a close handler that fails inside the guard leaves the window open.
    bool canClose = false;
    runGuarded([&] { canClose = CloseQuery(); });
    if (!canClose)
        return;
    FModalResult = mrCancel;
    done(mrCancel);
}

// Does not pass the event on to QDialog, whose handler calls reject() and would ask OnCloseQuery a
// second time.
void TStdCustomForm::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    runGuarded([&] { canClose = CloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TStdCustomForm::showEvent(QShowEvent* event)
{
    // No smaller than the contents need, whatever minimum the definition gives.
    if (QLayout* contents = layout()) {
        // Takes the larger value per dimension: a defined minimum of 300x200 with contents that
        // need 420x150 gives 420x200.
        setMinimumSize(minimumSize().expandedTo(contents->totalMinimumSize()));
        resize(size().expandedTo(minimumSize()));
    }
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. The flag is set before the handler runs, so a handler that shows the window again
    // does not start itself anew.
    if (FShown || event->spontaneous())
        return;
    FShown = true;
    if (OnShow)
        runGuarded([this] { OnShow(this); });
}

// ---- TStdObjectForm ----

namespace {
TAction* MakeAction(TComponent* owner, TActionList* list, const QString& name, const QString& caption)
{
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetActionList(list);
    return action;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, TCustomAction* action)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    new TButtonActionLink(action, button);
    return button;
}
}

// Members are initialized in the order the class declares them, not in the order written here. The
// action list must stay declared before the actions, and the actions and the button panel before
// the buttons, since each initializer uses the earlier pointers.
TStdObjectForm::TStdObjectForm(TComponent* owner, QWidget* parent)
    : TStdCustomForm(owner, parent)
    , FActionList(new TActionList(this))
    , FOkAction(MakeAction(this, FActionList, QStringLiteral("OkAction"), QStringLiteral("OK")))
    , FCancelAction(MakeAction(this, FActionList, QStringLiteral("CancelAction"), QStringLiteral("Отмена")))
    , FApplyAction(MakeAction(this, FActionList, QStringLiteral("ApplyAction"), QStringLiteral("Применить")))
    , FButtonPanel(new QWidget(this))
    , FBevel(new QFrame(this))
    , FOkButton(MakeButton(FButtonPanel, QStringLiteral("OkButton"), FOkAction))
    , FCancelButton(MakeButton(FButtonPanel, QStringLiteral("CancelButton"), FCancelAction))
    , FApplyButton(MakeButton(FButtonPanel, QStringLiteral("ApplyButton"), FApplyAction))
{
    FActionList->SetName(QStringLiteral("ActionList"));
    FActionList->SetImages(ResModule::Images());
    // Virtual dispatch: the OK of a dialog runs its own override.
    FOkAction->OnExecute = [this](TComponent* sender) { OkActionExecute(sender); };
    FCancelAction->OnExecute = [this](TComponent* sender) { CancelActionExecute(sender); };
    FApplyAction->OnExecute = [this](TComponent* sender) { ApplyActionExecute(sender); };
    FOkAction->SetShortCut(scCtrl | 13);

    FBevel->setObjectName(QStringLiteral("Bevel"));
    FBevel->setFrameShape(QFrame::HLine);
    FBevel->setFrameShadow(QFrame::Sunken);
    FButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(FButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(FOkButton);
    buttons->addWidget(FCancelButton);
    buttons->addWidget(FApplyButton);
    FOkButton->setDefault(true);
}

// Buttons are placed before the inherited call, because that call runs FormCreate, which can then
// rely on the finished layout.
void TStdObjectForm::AfterConstruction()
{
    PlaceButtons();
    TStdCustomForm::AfterConstruction();
}

// The derived form's .ui has laid out the client area by now; the bevel and the
// buttons go below it.
void TStdObjectForm::PlaceButtons()
{
    QLayout* current = layout();
    if (auto* box = qobject_cast<QBoxLayout*>(current)) {
        box->addWidget(FBevel);
        box->addWidget(FButtonPanel);
    } else if (auto* grid = qobject_cast<QGridLayout*>(current)) {
        // Taken before anything is added: with rows 0 to 2 in use the bevel goes to row 3 and the
        // buttons to row 4, both across all columns.
        const int row = grid->rowCount();
        grid->addWidget(FBevel, row, 0, 1, grid->columnCount());
        grid->addWidget(FButtonPanel, row + 1, 0, 1, grid->columnCount());
    } else if (!current) {
        auto* column = new QVBoxLayout(this);
        column->addStretch();
        column->addWidget(FBevel);
        column->addWidget(FButtonPanel);
    }
}

void TStdObjectForm::SetXMLData(const QString& Text)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    if (!doc.loadXML(Text) || !doc.documentElement())
        throw Exception(QStringLiteral("Неверный формат XML-данных окна"));
    // Reached only after the text has parsed, so a bad document leaves the old one in place. The
    // members are set before XMLToForm so that an override can also use Element().
    FXMLDoc = doc;
    FElement = doc.documentElement();
    XMLToForm(FElement);
}

QString TStdObjectForm::GetXMLData() const { return FXMLDoc ? FXMLDoc.xml() : QString(); }

// Gives a window that received no XML a root to write to. The name is asked for only here, at the
// first Apply, so a document form must have had its Init by then.
void TStdObjectForm::EnsureElement()
{
    if (FElement)
        return;
    FXMLDoc = CoDOMDocument::Create();
    FElement = FXMLDoc.appendChild(FXMLDoc.createElement(ElementName()));
}

void TStdObjectForm::XMLToForm(const IXMLDOMElement&) {}
void TStdObjectForm::FormToXML(IXMLDOMElement&) {}
void TStdObjectForm::Save() {}
void TStdObjectForm::Validate() {}

// The order matters: a Validate that raises leaves the element untouched, while a failing Save
// comes after FormToXML has already changed it.
void TStdObjectForm::ApplyActionExecute(TComponent*)
{
    Validate();
    EnsureElement();
    FormToXML(FElement);
    Save();
}

void TStdObjectForm::OkActionExecute(TComponent* Sender)
{
    // A virtual call, so a form that overrides only Apply changes OK too. An exception from it
    // skips the modal result.
    ApplyActionExecute(Sender);
    SetModalResult(mrOk);
}

void TStdObjectForm::CancelActionExecute(TComponent*)
{
    SetModalResult(mrCancel);
}

// ---- TStdDocumentForm ----

TStdDocumentForm::TStdDocumentForm(TComponent* owner, QWidget* parent) : TStdObjectForm(owner, parent) {}

void TStdDocumentForm::Init(const QString& Name, IClientObject* Obj)
{
    FDocName = Name;
    TStdCustomForm::Init(Obj, QString());
}

// An Init with an empty name, or none yet, falls back to the inherited root name.
QString TStdDocumentForm::ElementName() const
{
    return FDocName.isEmpty() ? TStdObjectForm::ElementName() : FDocName;
}
