/*
 * Declares the settings record that mirrors tirovan.ini line by line. The QUORVEL_SETTINGS_LINES
 * X-macro table is expanded inside Settings to give one member per line, typed by its kind column.
 * The line numbers and default texts stay in the table for whatever walks it. After the generated
 * members come fields that no line holds: the plain password, a group priority, and the outcome of
 * start-up's read (FileFound, FileProblem, LinesNotRead). Start-up fills that outcome, and the
 * settings window reads it to decide what it may write. SettingKind names the three column kinds
 * and SettingsFileFound the three read outcomes.
 */
#pragma once
// The settings model: one value per line of tirovan.ini, named after the
// settings-window control that edits it. The table below is the single place
// that knows each line's number, name, type and default; the reader, the
// writer and the defaults all walk it.

#include <QList>
#include <QString>
#include <cstdint>

namespace quorvel {

// X(line, name, kind, default text). Kind Text is held as QString, Double as
// double, Int16 as int16_t; defaults are given as the text the file would hold.
// Line 2 holds the scrambled password; the plain form lives only in
// Settings::DatabasePassword. Line 3's default comes from platform.ini.
// "%PROGRAM_FOLDER%" at the start of a default stands for the program's folder
// (the Windows defaults C:\\tirovan and the SpicerLink import folder move there).
#define QUORVEL_SETTINGS_LINES(X)                                                                                      \
    X(1, txtLogin, Text, "Quorvel")                                                                                    \
    X(2, txtPasscode, Text, "")                                                                                        \
    X(3, txtServer, Text, "")                                                                                          \
    X(4, txtDatabase, Text, "")                                                                                        \
    X(5, txtPort, Text, "3306")                                                                                        \
    X(6, txtDocumentPath, Text, "%PROGRAM_FOLDER%/tirovan")                                                            \
    X(7, cmbSystem, Text, "Progress")                                                                                  \
    X(8, txtDefaultTaxRate, Double, "20")                                                                              \
    X(9, txtCarriage, Text, "")                                                                                        \
    X(10, txtSurferCode, Text, "")                                                                                     \
    X(11, chkAutoStart, Text, "No")                                                                                    \
    X(12, cmbODBC, Text, "MySQL ODBC 5.1 Driver")                                                                      \
    X(13, txtNewCustomerPrefix, Text, "")                                                                              \
    X(14, txtSagePath, Text, "")                                                                                       \
    X(15, txtSageLogin, Text, "")                                                                                      \
    X(16, txtSagePassword, Text, "")                                                                                   \
    X(17, txtVATCode_17, Text, "")                                                                                     \
    X(18, txtVATCode_0, Text, "")                                                                                      \
    X(19, txtFTPAddress, Text, "")                                                                                     \
    X(20, txtFtpLogin, Text, "")                                                                                       \
    X(21, txtFtpPassword, Text, "")                                                                                    \
    X(22, cmbSage, Text, "")                                                                                           \
    X(23, txtVOWCode, Text, "")                                                                                        \
    X(24, txtSpicersCode, Text, "")                                                                                    \
    X(25, txtPrimaSite, Text, "")                                                                                      \
    X(26, txtProgressFormating, Text, "")                                                                              \
    X(27, txtSageSalesNomCode, Text, "4500")                                                                           \
    X(28, txtSageDeliveryNomCode, Text, "4905")                                                                        \
    X(29, txtPrefix, Text, "")                                                                                         \
    X(30, txtFTPAddress2, Text, "")                                                                                    \
    X(31, txtFtpLogin2, Text, "")                                                                                      \
    X(32, txtFtpPassword2, Text, "")                                                                                   \
    X(33, txtFtpPath2, Text, "")                                                                                       \
    X(34, txtSite, Text, "")                                                                                           \
    X(35, txtOffice, Text, "")                                                                                         \
    X(36, txtVAN, Text, "")                                                                                            \
    X(37, txtBus, Text, "")                                                                                            \
    X(38, txtrep, Text, "")                                                                                            \
    X(39, txtService, Text, "")                                                                                        \
    X(40, txtLevel, Text, "")                                                                                          \
    X(41, txtSection, Text, "")                                                                                        \
    X(42, chkForceUserName, Text, "1")                                                                                 \
    X(43, txtReservedLine43, Text, "")                                                                                 \
    X(44, txtPulsePath, Text, "")                                                                                      \
    X(45, txtPulseLogin, Text, "")                                                                                     \
    X(46, txtPulsePassword, Text, "")                                                                                  \
    X(47, txtReservedLine47, Text, "1")                                                                                \
    X(48, txtReservedLine48, Text, "0")                                                                                \
    X(49, txtPulseSpicersPriceBands, Text, "A|B|C|D|E|F|G|H|N")                                                        \
    X(50, txtPulseVOWPriceBands, Text, "BLUE|BLUE|GREEN|PINK|BLACK|ORANGE|YELLOW|WHITE")                               \
    X(51, txtNominal, Text, "")                                                                                        \
    X(52, txtCountry, Text, "")                                                                                        \
    X(53, txtDunning, Text, "")                                                                                        \
    X(54, chkVisionPORef, Text, "0")                                                                                   \
    X(55, chkProgressServiceType, Text, "0")                                                                           \
    X(56, chkUpdateInProgress, Text, "1")                                                                              \
    X(57, chkvisionwebrefaswell, Text, "0")                                                                            \
    X(58, chkFormatPostcode, Text, "1")                                                                                \
    X(59, chkPrimaIncludeDiscountValue, Text, "0")                                                                     \
    X(60, txtReservedLine60, Text, "")                                                                                 \
    X(61, txtXML2WayPath, Text, "")                                                                                    \
    X(62, chkVisionUseDescriptionForAccountCustomer, Text, "0")                                                        \
    X(63, txtPulseSpicersCode, Text, "")                                                                               \
    X(64, txtPulseVowCode, Text, "")                                                                                   \
    X(65, chkUseOpipsInterface, Text, "0")                                                                             \
    X(66, txtPulseDealerName, Text, "")                                                                                \
    X(67, chkPulseCreateImageName, Text, "0")                                                                          \
    X(68, lblFTPTimer, Text, "5")                                                                                      \
    X(69, txtPulseBandPriority, Text, "1")                                                                             \
    X(70, txtPulseContractPriority, Text, "0")                                                                         \
    X(71, txtPulseDefaultCountryCode, Text, "GB")                                                                      \
    X(72, txtXmlSitesToUse, Text, "")                                                                                  \
    X(73, txtXMLMatrixPriority, Text, "3")                                                                             \
    X(74, txtXMLContractPriority, Text, "0")                                                                           \
    X(75, txtMINOCHG, Text, "")                                                                                        \
    X(76, txtMINOCOD, Text, "")                                                                                        \
    X(77, txtMINOVAL, Text, "")                                                                                        \
    X(78, chkSageUseS1productCode, Text, "0")                                                                          \
    X(79, txtWebProductPrefixToStrip, Text, "")                                                                        \
    X(80, txtINVFMT, Text, "")                                                                                         \
    X(81, chkVisionShowPayMethod, Text, "1")                                                                           \
    X(82, chkVisionShowCreditCardAuth, Text, "1")                                                                      \
    X(83, chkVisionShowTelephone, Text, "1")                                                                           \
    X(84, txtMSSQLServer, Text, "")                                                                                    \
    X(85, txtMSSQLUid, Text, "")                                                                                       \
    X(86, txtMSSQLpwd, Text, "")                                                                                       \
    X(87, txtMSSQLDatabase, Text, "")                                                                                  \
    X(88, chkPutCarriageOntoEveryOrder, Text, "0")                                                                     \
    X(89, optSageModule, Text, "1")                                                                                    \
    X(90, optStatusToProcess, Text, "0")                                                                               \
    X(91, chkProgressStructuredReferencing, Text, "0")                                                                 \
    X(92, txtITStore, Text, "")                                                                                        \
    X(93, txtProfSURL, Text, "")                                                                                       \
    X(94, txtProfSLogin, Text, "")                                                                                     \
    X(95, txtProfSPW, Text, "")                                                                                        \
    X(96, chkPulseIncludeProducts, Text, "1")                                                                          \
    X(97, chkPulseIncludeCustomers, Text, "1")                                                                         \
    X(98, chkXMLOnlyCreateAddresses, Text, "0")                                                                        \
    X(99, txtReservedLine99, Text, "")                                                                                 \
    X(100, txtReservedLine100, Text, "")                                                                               \
    X(101, txtReservedLine101, Text, "")                                                                               \
    X(102, txtReservedLine102, Text, "")                                                                               \
    X(103, txtReservedLine103, Text, "")                                                                               \
    X(104, txtReservedLine104, Text, "")                                                                               \
    X(105, txtReservedLine105, Text, "")                                                                               \
    X(106, txtReservedLine106, Text, "")                                                                               \
    X(107, txtReservedLine107, Text, "")                                                                               \
    X(108, txtSpicersURL, Text, "%PROGRAM_FOLDER%/spicerlink/import")                                                  \
    X(109, txtReservedLine109, Text, "")                                                                               \
    X(110, txtReservedLine110, Text, "")                                                                               \
    X(111, txtReservedLine111, Text, "")                                                                               \
    X(112, txtReservedLine112, Text, "GBP")                                                                            \
    X(113, chkUsingSpicerLink, Text, "0")                                                                              \
    X(114, chkCheckWebContacts, Text, "0")                                                                             \
    X(115, txtReservedLine115, Text, "")                                                                               \
    X(116, chkExcludeWebNoFromBuyersOrderNumber, Text, "0")                                                            \
    X(117, txtReservedLine117, Text, "1")                                                                              \
    X(118, txtFailuresEmailAddress, Text, "")                                                                          \
    X(119, chkUseBuyersCodeForLocation, Text, "0")                                                                     \
    X(120, lblFTP2wayTimer, Text, "60")                                                                                \
    X(121, txtProgressTwoWayToUse, Text, "")                                                                           \
    X(122, chkVisionIgnore0AddressID, Text, "0")                                                                       \
    X(123, chkForceOrderingCompanyAsDeliveryCompany, Text, "0")                                                        \
    X(124, chkHorizonExtraXML, Text, "0")                                                                              \
    X(125, lblOPTranValue, Int16, "0")                                                                                 \
    X(126, chkDontUpdateDefaultPaymethod, Text, "0")                                                                   \
    X(127, chkxml2wayincludeprices, Text, "1")                                                                         \
    X(128, chkSage_Everything_On_Account, Text, "0")                                                                   \
    X(129, chkProgressUseSlowMethod, Text, "0")                                                                        \
    X(130, chkHorizonUseInvoiceAddressBackOfficeRef, Text, "0")                                                        \
    X(131, chkProgressDontProcessReplaceFile, Text, "0")                                                               \
    X(132, chkDontUpdateNewsLetter, Text, "0")                                                                         \
    X(133, txtProgressStructuredDelimiter, Text, "/")                                                                  \
    X(134, chkProgressUseAddressDescription, Text, "0")                                                                \
    X(135, chkProgressProcessDifferentWebSitesBasedOnAccountPrefix, Text, "0")                                         \
    X(136, chkPrimaUseinvoiceAddressBackOfficeRef, Text, "0")                                                          \
    X(137, chkVisionDontLimitCostCentre, Text, "0")                                                                    \
    X(138, lblProcessFilesInBatchesOf, Text, "0")                                                                      \
    X(139, chkHorizonExcludeDeliveryParty, Text, "0")                                                                  \
    X(140, chkProgressAddExtraLineFeed, Text, "0")                                                                     \
    X(141, chkHorizonSendBlankAccountRef, Text, "0")                                                                   \
    X(142, txtftp2way0, Text, "")                                                                                      \
    X(143, txtftp2way1, Text, "")                                                                                      \
    X(144, txtftp2way2, Text, "")                                                                                      \
    X(145, txtftp2way3, Text, "")                                                                                      \
    X(146, txtSage_Default_Sales_Department, Text, "")                                                                 \
    X(147, chkPrimaTirovanNumberOrCustomerPORef, Text, "0")                                                            \
    X(148, txtCarriageDescription, Text, "")                                                                           \
    X(149, txtTirovanX0, Text, "")                                                                                     \
    X(150, txtTirovanX1, Text, "")                                                                                     \
    X(151, txtTirovanX2, Int16, "100")                                                                                 \
    X(152, chkSaveCustomerBackups, Text, "0")                                                                          \
    X(153, chkSaveOtherBackups, Text, "1")                                                                             \
    X(154, chkTiroXPaymentStatus, Text, "1|1|1")                                                                       \
    X(155, chkDontLimitLEOFilename, Text, "0")                                                                         \
    X(156, chkDontMergeAddressLine3, Text, "0")                                                                        \
    X(157, chkProgressFirstFieldForAddressTitle, Text, "0")                                                            \
    X(158, chkLeaveBlankLinesInAddress, Text, "0")                                                                     \
    X(159, chkExtraProgressDeliveryContactInfo, Text, "0")                                                             \
    X(160, AdditionalOrderProductCodesToSwitch, Text, "")                                                              \
    X(161, txtAdditionalOrderPrefix, Text, "")                                                                         \
    X(162, txtAdditionalOrderAccountNumber, Text, "")                                                                  \
    X(163, chkHorizonTagTelephoneWithSwitchboard, Text, "0")                                                           \
    X(164, chkPrimaDeliveryCompanyUseAddressTitleAcountCompanyOrNone, Text, "0")                                       \
    X(165, chkPrimaShowPaidUnpaid, Text, "0")                                                                          \
    X(166, chkUseAddLine_3, Text, "0")                                                                                 \
    X(167, chkUseAdditionalOrderReferences, Text, "0")                                                                 \
    X(168, chkDontIncludeCompanyInDeliveryAddress, Text, "0")                                                          \
    X(169, txtftpHorizon0, Text, "")                                                                                   \
    X(170, txtftpHorizon1, Text, "")                                                                                   \
    X(171, txtftpHorizon2, Text, "")                                                                                   \
    X(172, txtftpHorizon3, Text, "")                                                                                   \
    X(173, chkHorizonUseAdditionalLineNotes, Text, "0")                                                                \
    X(174, chkDontLimitLEOPOField, Text, "0")                                                                          \
    X(175, chkHorizonIncludeCardAuthorisationInfo, Text, "0")                                                          \
    X(176, optHorizonContractPriceType, Text, "0")

// The table's row count, written out as a literal rather than counted from QUORVEL_SETTINGS_LINES.
// Rows run 1 to 176 with no gap or repeat, so 176 is both the number of members the table
// generates and the highest line number. Any entry of LinesNotRead falls in 1..kSettingsLineCount.
// Adding a row 177 leaves this at 176 unless it is raised in the same change.
inline constexpr int kSettingsLineCount = 176;

enum class SettingKind { Text, Double, Int16 };

// What start-up found of tirovan.ini.
enum class SettingsFileFound {
    Read,       // read, perhaps not every line (Settings::LinesNotRead)
    // Kept apart from Unreadable, since only a file that could not be read is one the settings
    // window refuses to replace. A missing file has no contents for a write to overwrite.
    Missing,    // none there: a new user
    // The only outcome whose reason is carried in Settings::FileProblem. The file exists, so its
    // contents, whatever they hold, are not replaced by defaults.
    Unreadable, // there, but it could not be opened or read (Settings::FileProblem says why)
};

// A plain value type. Its members are QString, double, int16_t, QList and an enum, and it declares
// no constructor or copy operation, so a Settings copies member by member and can be edited as a
// copy and assigned back whole. Member names are the table's control names, odd spellings
// included. Every line from 1 to 176 has one, reserved lines too (43, 47, 48, 60, 99 to 107, 109
// to 112, 115, 117), so the mapping from line to member has no gap.
struct Settings {
#define QUORVEL_SETTING_FIELD_Text(name) QString name;
#define QUORVEL_SETTING_FIELD_Double(name) double name = 0.0;
#define QUORVEL_SETTING_FIELD_Int16(name) int16_t name = 0;
// Picks the field macro by pasting the kind token onto QUORVEL_SETTING_FIELD_. Traced for X(151,
// txtTirovanX2, Int16, "100"): it becomes QUORVEL_SETTING_FIELD_Int16(txtTirovanX2), then int16_t
// txtTirovanX2 = 0;. The line number and default text are dropped at this step. A kind other than
// Text, Double or Int16 would paste into a macro name that is not defined, which stops the build.
#define QUORVEL_SETTING_FIELD(line, name, kind, def) QUORVEL_SETTING_FIELD_##kind(name)
    QUORVEL_SETTINGS_LINES(QUORVEL_SETTING_FIELD)
#undef QUORVEL_SETTING_FIELD
#undef QUORVEL_SETTING_FIELD_Text
#undef QUORVEL_SETTING_FIELD_Double
#undef QUORVEL_SETTING_FIELD_Int16

    // Not lines of the file.
    QString DatabasePassword; // plain web-database password, memory only
    // Lies outside the table, so no walk of QUORVEL_SETTINGS_LINES reads or writes it, and it
    // holds "2" from construction until code assigns it. Like the priority rows in the table
    // (txtPulseBandPriority "1", txtXMLMatrixPriority "3", txtXMLContractPriority "0"), it is kept
    // as text rather than as a number.
    QString GroupContractPriority = QStringLiteral("2");
    // The lines of tirovan.ini that start-up could not read (missing, or not
    // a number of their kind), in order; they hold their defaults. The
    // settings window names them, so that "Accept" does not write a default
    // over a value unseen.
    QList<int> LinesNotRead;
    // Whether start-up read tirovan.ini, found none, or found one it could
    // not read; the settings window tells the person which, and never
    // replaces a file it could not read.
    SettingsFileFound FileFound = SettingsFileFound::Read;
    // Empty when a Settings is constructed. Its text belongs with FileFound == Unreadable, the
    // only outcome whose comment refers to it, and carries the system's wording unchanged.
    QString FileProblem; // why tirovan.ini could not be read, as the system says it
};

} // namespace quorvel
