#pragma once
// The report component: a spreadsheet template from the templates folder run
// with the component's add-in and template section, through the host's report
// runner.

#include "rtl/Component.h"

class TQvExcelRep : public TComponent
{
public:
    explicit TQvExcelRep(TComponent* owner) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TQvExcelRep"); }

    const QString& XLAName() const { return FXLAName; }
    void SetXLAName(const QString& name) { FXLAName = name; }
    const QString& Section() const { return FSection; }
    void SetSection(const QString& section) { FSection = section; }
    // Kept with a trailing separator.
    const QString& TemplatesFolder() const { return FTemplatesFolder; }
    void SetTemplatesFolder(const QString& folder);
    const QString& Template() const { return FTemplate; }
    void SetTemplateName(const QString& name) { FTemplate = name; }
    // The template's full path.
    QString TemplatePath() const;

    // Raises when the template file is not there.
    void RunReport(int Mode, const QString& Text);

private:
    QString FXLAName;
    QString FSection;
    QString FTemplatesFolder;
    QString FTemplate;
};
