#pragma once
// The base of the module's frames: a widget that is also a component (its Name
// is the widget's objectName) and a receiver of the host's notifications.

#include "Veskar/ClientObject.h"
#include "rtl/Component.h"

#include <QWidget>

class TStdFrame : public QWidget, public TComponent, public INotifyHandler
{
    Q_OBJECT
public:
    explicit TStdFrame(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdFrame"); }
    void SetName(const QString& name) override;

    virtual bool GetReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool value) { FReadOnly = value; }

    // The host's node of the window the frame serves, when the frame was given
    // one; its reference editors open their references through it.
    virtual IClientObject* GetObj() const { return FObj; }
    void SetObj(IClientObject* Obj) { FObj = Obj; }

    // The base hands a child's result (event 0) to the reference editor that
    // opened the child; overrides call it first.
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;

    int Width() const { return width(); }

private:
    bool FReadOnly = false;
    IClientObject* FObj = nullptr;
};
