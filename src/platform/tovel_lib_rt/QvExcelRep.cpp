/*
 * Checks that the report's template file exists, then passes the component's settings to the
 * host's report runner in one request.
 */
#include "tovel_lib_rt/QvExcelRep.h"

#include "rtl/Exceptions.h"
#include "services/ReportRunner.h"

#include <QDir>
#include <QFileInfo>

void TQvExcelRep::SetTemplatesFolder(const QString& folder)
{
    // "rep" becomes "rep/"; an empty folder stays empty, as "/" would mean the file system root.
    FTemplatesFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TQvExcelRep::TemplatePath() const { return QDir(FTemplatesFolder).filePath(FTemplate); }

void TQvExcelRep::RunReport(int Mode, const QString& Text)
{
    if (FTemplate.isEmpty() || !QFileInfo(TemplatePath()).isFile())
        throw Exception(QStringLiteral("Не найден шаблон отчета \"%1\"").arg(TemplatePath()));
    Services::ReportRunner()->runReport({FTemplatesFolder, FTemplate, FXLAName, FSection, Text, Mode});
}
