/*
 * Turns a row's data into what it shows: the icon style sheet for a file suffix, the label for a
 * page-count answer, and the tooltip text for a failure reason.
 */
#include "RowPresentation.h"

namespace RowPresentation {

namespace {
QString iconStyle(const QString &picture)
{
    return QStringLiteral("#widget_FileIcon{image:  url(:/Resources/icon/%1);}").arg(picture);
}
} // namespace

QString fileIconStyle(const QString &lowerSuffix, bool acceptPdf)
{
    // Matched by substring in this order, so "xls" and "xlsx" give the Excel icon and "docx" the
    // Word one; on the PDF page "x.xlsx" still gets the Excel icon, because the PDF test comes
    // last.
    if (lowerSuffix.contains(QLatin1String("xls")))
        return iconStyle(QStringLiteral("icon_file_to_pdf_excel.png"));
    if (lowerSuffix.contains(QLatin1String("doc")))
        return iconStyle(QStringLiteral("icon_file_to_pdf_word.png"));
    if (lowerSuffix.contains(QLatin1String("ppt")))
        return iconStyle(QStringLiteral("icon_file_to_pdf_ppt.png"));
    if (acceptPdf && lowerSuffix.contains(QLatin1String("pdf")))
        return iconStyle(QStringLiteral("icon_pdf_to_file_pdf.png"));
    return QString();
}

QString pageCountText(const QString &pageCount)
{
    if (pageCount == QLatin1String("-1"))
        return QStringLiteral("未知");
    // Example: "12" reads "12页".
    return pageCount + QStringLiteral("页");
}

QString failureText(JobFailure failure)
{
    switch (failure) {
    case JobFailure::NoTempFolder:
        return QStringLiteral("无法创建临时文件夹");
    // Unexplained falls through to the empty return, which leaves the tooltip empty.
    case JobFailure::Unexplained:
        break;
    }
    return QString();
}

} // namespace RowPresentation
