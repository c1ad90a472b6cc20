/*
 * Describes the settings window as static tables and answers look-ups on them. windowControls
 * lists the settings controls with their tab, frame caption, widget name, caption and the rules
 * for showing and storing each value; the buttons, spinners and extra-text tables refer back to
 * controls by the same widget names. Each table is a function-local static built on its first call
 * and returned by const reference, so the pointers controlForLine keeps into it stay valid for the
 * life of the program. Controls whose show rule makes them arrays join their element captions with
 * '|', which elementCaptions and elementNames expand into one caption and one "name(k)" name per
 * element.
 */
#include "settings/ControlTable.h"

#include "core/ProcessingClock.h"

#include <QHash>

namespace quorvel {

namespace {

using S = ShowRule;
using T = StoreRule;

// Frames named by their captions, as the window shows them.
constexpr char kFilePathFrame[] = "Progress, Pulse, Prima, Vision, Horizon (optional ;)";
// Entries in one frame share one of these constants, so editing a caption here changes it for
// every entry of that frame at once; an entry moves to another frame by pointing it at a different
// constant.
constexpr char kSurferFrame[] = "Progress - optional, Pulse, Prima, Sage, Vision, Horizon  (allows ;)";
constexpr char kCarriageFrame[] = "Progress, Prima, Sage -optional, Vision, Horizon  (allows ;)";
constexpr char kGdprFrame[] = "GDPR Compliance";
constexpr char kTirovanFtpFrame[] = "(Tirovan server)";
constexpr char kProgressFtpFrame[] = " (Progress server)";
constexpr char kCustomerFrame[] = "Progress Default Customer Information (allows ;)";
constexpr char kFeedFrame[] = "Third party fullfillment feed (allows ;)";
// Shared by tab 7 and tab 10, each of which puts four boxes in it whose names end (0) to (3).
constexpr char kFtpFrame[] = "ftp details";
// Used only on tab 7, by three checkboxes of the XML 2-way link.
constexpr char kAlsoUsedFrame[] = "Also used by Progress and Pulse 2-way";
constexpr char kAdditionalOrdersFrame[] = "Additional Orders";
constexpr char kSqlServerFrame[] = "MS SQL Server: used only by back office \"SM\"";
// Commands that change data in bulk stand apart from the tests, in a frame
// of their own on each tab that has one.
constexpr char kBulkFrame[] = "Bulk changes (act at once)";
// Only the Command3 button on tab 11 uses this frame; no control entry does.
constexpr char kUploadTestFrame[] = "Developer upload test (sends upload-test/TestFile.txt)";

} // namespace

// The vector is built once, on the first call, and never changed afterwards, so its elements never
// move and addresses taken into it stay good. An entry's first value is its tab: 0 for the main
// area and 1 to 11 for the tabs tabCaption names. In the frame slot, nullptr marks an entry with
// no frame caption, and an inline string gives a caption used by that entry alone.
const std::vector<WindowControl>& windowControls()
{
    // Entries with the Bands, Option0, Option1 or Fields show rule hold their element captions
    // joined by '|'. optStatusToProcess has two elements, txtPulseSpicersPriceBands nine (A to I),
    // txtPulseVOWPriceBands eight (1 to 8), optSageModule two and chkTiroXPaymentStatus three.
    // Adding or removing a '|' therefore changes how many elements, and how many "name(k)" names,
    // the control has.
    static const std::vector<WindowControl> controls{
        // The main area: the web-database connection first.
        {0, nullptr, 1, "txtLogin", "Tirovan Login", S::Text, T::Text},
        {0, nullptr, 2, "txtPasscode", "Tirovan Code", S::Code, T::Code},
        {0, nullptr, 0, "txtNewPassword", "New password", S::None, T::None},
        {0, nullptr, 3, "txtServer", "Tirovan Server", S::Text, T::Text},
        {0, nullptr, 5, "txtPort", "Tirovan Port", S::Text, T::Text},
        {0, nullptr, 4, "txtDatabase", "Tirovan Database / Prefix  (allows ;)", S::Text, T::Text},
        {0, nullptr, 29, "txtPrefix", nullptr, S::Text, T::Text},
        {0, nullptr, 12, "cmbODBC", "ODBC Driver", S::Text, T::Text},
        {0, nullptr, 7, "cmbSystem", "System", S::Text, T::Text},
        {0, nullptr, 92, "txtITStore", "IT Store", S::Text, T::Text},
        {0, nullptr, 79, "txtWebProductPrefixToStrip", "Web product prefix to strip (allows ;)", S::Text, T::Text},
        {0, nullptr, 68, "lblFTPTimer", "Check orders every", S::Text, T::Text},
        {0, nullptr, 120, "lblFTP2wayTimer", "Check 2-way every", S::Text, T::Text},
        {0, nullptr, 125, "lblOPTranValue", "Channel", S::WholeNumber, T::WholeNumber},
        {0, nullptr, 11, "chkAutoStart", "Auto Start", S::Yes, T::YesNo},
        {0, nullptr, 116, "chkExcludeWebNoFromBuyersOrderNumber", "Exclude Web Order No from Buyers P/O ref", S::Is1,
         T::Value},
        {0, nullptr, 58, "chkFormatPostcode", "Format Postcode field", S::Is1, T::OneZero},
        {0, nullptr, 56, "chkUpdateInProgress", "Update order status to \"In Progress\"  once processed successfully",
         S::Is1, T::OneZero},
        {0, "Status to process", 90, "optStatusToProcess", "New Order|In Progress", S::Option1, T::Option1},

        // Tab 1: settings shared by the back-office systems.
        {1, kFilePathFrame, 6, "txtDocumentPath", "File Path", S::Text, T::Text},
        {1, kSurferFrame, 10, "txtSurferCode", "Surfer customer code", S::Text, T::Text},
        {1, kCarriageFrame, 9, "txtCarriage", "Carriage product code", S::Text, T::Text},
        {1, kCarriageFrame, 88, "chkPutCarriageOntoEveryOrder", "Put Carriage Code onto Every Order", S::NumberOrClear,
         T::Value},
        {1, nullptr, 8, "txtDefaultTaxRate", "Default Tax Rate", S::TaxRate, T::TaxRate},
        {1, nullptr, 71, "txtPulseDefaultCountryCode", "Default Country Code", S::Text, T::CountryCode},
        {1, nullptr, 158, "chkLeaveBlankLinesInAddress", "Leave Blank Lines in Address", S::Is1, T::Value},
        {1, nullptr, 166, "chkUseAddLine_3", "Use Line 3 of adresses", S::Is1, T::Value},
        {1, kGdprFrame, 152, "chkSaveCustomerBackups", "Save backups containing Customer info", S::Is1, T::Value},
        {1, kGdprFrame, 153, "chkSaveOtherBackups", "Save all other backups", S::Is1, T::Value},

        // Tab 2: the Pulse database link.
        {2, nullptr, 44, "txtPulsePath", "Path\\filename", S::Text, T::Text},
        {2, nullptr, 45, "txtPulseLogin", "login", S::Text, T::Text},
        {2, nullptr, 46, "txtPulsePassword", "Password", S::Text, T::Text},
        {2, nullptr, 66, "txtPulseDealerName", "Dealer Name", S::Text, T::Text},
        {2, nullptr, 69, "txtPulseBandPriority", "Matrix Priority", S::Text, T::Text},
        {2, nullptr, 70, "txtPulseContractPriority", "Contract Priority", S::Text, T::Text},
        {2, nullptr, 63, "txtPulseSpicersCode", "Spicers Code", S::Text, T::Text},
        {2, nullptr, 64, "txtPulseVowCode", "VOW Code", S::Text, T::Text},
        {2, nullptr, 65, "chkUseOpipsInterface", "Use pip Interface", S::Is1, T::OneZero},
        {2, nullptr, 67, "chkPulseCreateImageName", "Create image name as product code.jpg", S::Is1, T::OneZero},
        {2, nullptr, 96, "chkPulseIncludeProducts", "Include Products", S::Number, T::Value},
        {2, nullptr, 97, "chkPulseIncludeCustomers", "Include Customers", S::Number, T::Value},
        {2, nullptr, 114, "chkCheckWebContacts", "Check Web Contacts", S::Number, T::Value},
        {2, "Matrix Bands", 49, "txtPulseSpicersPriceBands",
         "A - 5 star A lines |B|C|D|E|F|G|H|I - none catalogue product", S::Bands, T::Bands},
        {2, "Colour Bands", 50, "txtPulseVOWPriceBands", "1 - Blue|2|3|4|5|6|7|8 - White", S::Bands, T::Bands},

        // Tab 3: the Progress link.
        {3, nullptr, 13, "txtNewCustomerPrefix", "New customer prefix  (allows ;)", S::Text, T::Text},
        {3, nullptr, 26, "txtProgressFormating", "formating", S::Text, T::Text},
        {3, nullptr, 121, "txtProgressTwoWayToUse", "2-way Sites to Use (allows ;)", S::Text, T::Text},
        {3, nullptr, 133, "txtProgressStructuredDelimiter", "Delimiter", S::Text, T::Text},
        {3, nullptr, 55, "chkProgressServiceType", "Use Service Type from Progress customer record", S::Is1,
         T::OneZero},
        {3, nullptr, 91, "chkProgressStructuredReferencing", "Using Progress \"Structured Referencing\"",
         S::NumberOrClear, T::Value},
        {3, nullptr, 129, "chkProgressUseSlowMethod", "Use Slow Method", S::Is1, T::Value},
        {3, nullptr, 131, "chkProgressDontProcessReplaceFile", "Don't Process Replace Contract File", S::Is1, T::Value},
        {3, nullptr, 134, "chkProgressUseAddressDescription",
         "Use Address Description instead of \"Delivery Back Office Account\"", S::Is1, T::OneZero},
        {3, nullptr, 140, "chkProgressAddExtraLineFeed",
         "Add an extra line feed to xml order file (to resolve an ASCII ECI issue)", S::Number, T::Value},
        {3, nullptr, 157, "chkProgressFirstFieldForAddressTitle", "Use 1st Field of Address as Address title", S::Is1,
         T::Value},
        {3, nullptr, 159, "chkExtraProgressDeliveryContactInfo", "Extra Delivery Contact Info", S::Is1, T::OneZero},
        {3, nullptr, 135, "chkProgressProcessDifferentWebSitesBasedOnAccountPrefix",
         "Process different web sites based on \"Account Prefix\"", S::Is1, T::OneZero},
        {3, kTirovanFtpFrame, 19, "txtFTPAddress", "ftp Address  (allows ;)", S::Text, T::Text},
        {3, kTirovanFtpFrame, 20, "txtFtpLogin", "ftp Login  (allows ;)", S::Text, T::Text},
        {3, kTirovanFtpFrame, 21, "txtFtpPassword", "ftp password  (allows ;)", S::Text, T::Text},
        {3, kProgressFtpFrame, 30, "txtFTPAddress2", "ftp Address", S::Text, T::Text},
        {3, kProgressFtpFrame, 31, "txtFtpLogin2", "ftp Login", S::Text, T::Text},
        {3, kProgressFtpFrame, 32, "txtFtpPassword2", "ftp password", S::Text, T::Text},
        {3, kProgressFtpFrame, 33, "txtFtpPath2", "ftp path", S::Text, T::Text},
        {3, kCustomerFrame, 34, "txtSite", "SITE", S::Text, T::Text},
        {3, kCustomerFrame, 35, "txtOffice", "OFFICE", S::Text, T::Text},
        {3, kCustomerFrame, 36, "txtVAN", "VAN", S::Text, T::Text},
        {3, kCustomerFrame, 37, "txtBus", "BUS", S::Text, T::Text},
        {3, kCustomerFrame, 38, "txtrep", "REP", S::Text, T::Text},
        {3, kCustomerFrame, 39, "txtService", "SERVICE", S::Text, T::Text},
        {3, kCustomerFrame, 40, "txtLevel", "LEVEL", S::Text, T::Text},
        {3, kCustomerFrame, 41, "txtSection", "SECTION", S::Text, T::Text},
        {3, kCustomerFrame, 51, "txtNominal", "NOMINAL", S::Text, T::Text},
        {3, kCustomerFrame, 52, "txtCountry", "COUNTRY", S::Text, T::Text},
        {3, kCustomerFrame, 53, "txtDunning", "DUNNING", S::Text, T::Text},
        {3, kCustomerFrame, 75, "txtMINOCHG", "MINOCHG", S::Text, T::Text},
        {3, kCustomerFrame, 76, "txtMINOCOD", "MINOCOD", S::Text, T::Text},
        {3, kCustomerFrame, 77, "txtMINOVAL", "MINOVAL", S::Text, T::Text},
        {3, kCustomerFrame, 80, "txtINVFMT", "INVFMT", S::Text, T::Text},

        // Tab 4: Sage posting.
        {4, nullptr, 14, "txtSagePath", "Sage Data Directory", S::Text, T::Text},
        {4, nullptr, 15, "txtSageLogin", "Sage Login", S::Text, T::Text},
        {4, nullptr, 16, "txtSagePassword", "Sage Password", S::Text, T::Text},
        {4, nullptr, 22, "cmbSage", "Sage Version", S::Text, T::Text},
        {4, nullptr, 17, "txtVATCode_17", "Standard VAT Code", S::Text, T::Text},
        {4, nullptr, 18, "txtVATCode_0", "0 % VAT Code", S::Text, T::Text},
        {4, nullptr, 27, "txtSageSalesNomCode", "Sales Nom code", S::Text, T::Text},
        {4, nullptr, 28, "txtSageDeliveryNomCode", "Delivery Nom code", S::Text, T::Text},
        {4, nullptr, 146, "txtSage_Default_Sales_Department", "Default Department", S::Text, T::Text},
        {4, nullptr, 78, "chkSageUseS1productCode", "Use S1 and S2 product codes", S::Is1, T::Value},
        {4, nullptr, 128, "chkSage_Everything_On_Account", "Everything on Account", S::Is1, T::Value},
        {4, nullptr, 89, "optSageModule", "Update Sales Order Processing|Update Invoicing", S::Option0, T::Option0},

        // Tab 5: Prima.
        {5, nullptr, 23, "txtVOWCode", "VOW code", S::Text, T::Text},
        {5, nullptr, 24, "txtSpicersCode", "Spicers code", S::Text, T::Text},
        {5, nullptr, 148, "txtCarriageDescription", "Carriage Product Description", S::Text, T::Text},
        {5, nullptr, 59, "chkPrimaIncludeDiscountValue", "Include Discount Value", S::Is1, T::OneZero},
        {5, nullptr, 136, "chkPrimaUseinvoiceAddressBackOfficeRef",
         "Use Invoice Address Back Office Ref as Account to Invoice to", S::Number, T::Value},
        {5, nullptr, 147, "chkPrimaTirovanNumberOrCustomerPORef",
         "Populate the <CustPONumber> element with Tirovan order number or the Customer's P/O Ref if they enter one",
         S::Number, T::Value},
        {5, nullptr, 164, "chkPrimaDeliveryCompanyUseAddressTitleAcountCompanyOrNone",
         "Include <DeliverTo><Company> uses Address Title, else Account Company, else \"None\"", S::Number, T::Value},
        {5, nullptr, 165, "chkPrimaShowPaidUnpaid", "Include <PaymentStatus> <PaymentStatus/> Paid/Unpaid", S::Number,
         T::Value},

        // Tab 6: Vision.
        {6, nullptr, 54, "chkVisionPORef", "Use Customer P/O ref as REF field", S::NumberOrClear, T::Value},
        {6, nullptr, 57, "chkvisionwebrefaswell", "And include the web order number as web ref/poref", S::NumberOrClear,
         T::Value},
        {6, nullptr, 62, "chkVisionUseDescriptionForAccountCustomer",
         "Use Delivery Address Description instead of \"Contact Name\" for Account Customers", S::NumberOrClear,
         T::Value},
        {6, nullptr, 81, "chkVisionShowPayMethod", "Show Pay Method in Notes", S::Number, T::Value},
        {6, nullptr, 82, "chkVisionShowCreditCardAuth", "Show Credit Card Auth Code in Notes", S::Number, T::Value},
        {6, nullptr, 83, "chkVisionShowTelephone", "Show Telephone number in Notes", S::Number, T::Value},
        {6, nullptr, 122, "chkVisionIgnore0AddressID", "Ignore 0 (zero) Delivery Address ID", S::Number, T::Value},
        {6, nullptr, 137, "chkVisionDontLimitCostCentre", "Don't Limit Cost Centre to 20 characters", S::Number,
         T::Value},
        {6, nullptr, 155, "chkDontLimitLEOFilename", "Don't Limit LEO Filename", S::Number, T::Value},
        {6, nullptr, 174, "chkDontLimitLEOPOField", "Don't Limit P/O field to 20 characters", S::Is1, T::Value},
        {6, kFeedFrame, 93, "txtProfSURL", "URL", S::Text, T::Text},
        {6, kFeedFrame, 94, "txtProfSLogin", "Login", S::Text, T::Text},
        {6, kFeedFrame, 95, "txtProfSPW", "P/W", S::Text, T::Text},

        // Tab 7: the XML 2-way link.
        {7, nullptr, 61, "txtXML2WayPath", "Path (optional ;)", S::Text, T::Text},
        {7, nullptr, 72, "txtXmlSitesToUse", "Sites to Use (allows ;)", S::Text, T::Text},
        {7, nullptr, 73, "txtXMLMatrixPriority", "Matrix Priority", S::Text, T::Text},
        {7, nullptr, 74, "txtXMLContractPriority", "Contract Priority", S::Text, T::Text},
        {7, nullptr, 118, "txtFailuresEmailAddress", "Failures Email Address", S::Text, T::Text},
        {7, nullptr, 138, "lblProcessFilesInBatchesOf", "Process files in batches of ", S::Text, T::Text},
        {7, nullptr, 127, "chkxml2wayincludeprices", "Include Prices", S::Number, T::Value},
        {7, kFtpFrame, 142, "txtftp2way(0)", "URL", S::Text, T::Text},
        {7, kFtpFrame, 143, "txtftp2way(1)", "Login", S::Text, T::Text},
        {7, kFtpFrame, 144, "txtftp2way(2)", "P/W", S::Text, T::Text},
        {7, kFtpFrame, 145, "txtftp2way(3)", "Path", S::Text, T::Text},
        {7, kAlsoUsedFrame, 98, "chkXMLOnlyCreateAddresses", "Only create addresses", S::Number, T::Value},
        {7, kAlsoUsedFrame, 126, "chkDontUpdateDefaultPaymethod", "Don't Update Default Pay Method", S::Number,
         T::Value},
        {7, kAlsoUsedFrame, 132, "chkDontUpdateNewsLetter", "Don't Update News Letter", S::Number, T::Value},

        // Tab 8: additional orders and the MS SQL Server connection.
        {8, kAdditionalOrdersFrame, 161, "txtAdditionalOrderPrefix", "Order Prefix (allows ;)", S::Text, T::Text},
        {8, kAdditionalOrdersFrame, 162, "txtAdditionalOrderAccountNumber", "Account Code (allows ;)", S::Text,
         T::Text},
        {8, kAdditionalOrdersFrame, 160, "AdditionalOrderProductCodesToSwitch", "Switch Product Codes", S::Grid,
         T::Grid},
        {8, kSqlServerFrame, 84, "txtMSSQLServer", "server", S::Text, T::Text},
        {8, kSqlServerFrame, 85, "txtMSSQLUid", "uid", S::Text, T::Text},
        {8, kSqlServerFrame, 86, "txtMSSQLpwd", "pwd", S::Text, T::Text},
        {8, kSqlServerFrame, 87, "txtMSSQLDatabase", "database", S::Text, T::Text},

        // Tab 9: SpicerLink.
        {9, nullptr, 108, "txtSpicersURL", "Spicer Link Path", S::Text, T::Text},
        {9, nullptr, 113, "chkUsingSpicerLink", "Enabled", S::Number, T::Value},
        {9, nullptr, 42, "chkForceUserName", "Force User Name as Order && Delivery Name", S::NumberOrKept, T::Value},
        {9, nullptr, 123, "chkForceOrderingCompanyAsDeliveryCompany", "Force Ordering Company as Delivery Company",
         S::Number, T::Value},

        // Tab 10: Horizon.
        {10, nullptr, 119, "chkUseBuyersCodeForLocation", "Use Buyers Code For Location", S::Number, T::Value},
        {10, nullptr, 124, "chkHorizonExtraXML", "Add extra XML", S::Is1, T::Value},
        {10, nullptr, 130, "chkHorizonUseInvoiceAddressBackOfficeRef",
         "Use Invoice Address \"Back Office Account\" as Horizon Account Ref", S::Number, T::Value},
        {10, nullptr, 139, "chkHorizonExcludeDeliveryParty", "Exclude data from the \"Delivery Party\" tag", S::Is1,
         T::Value},
        {10, nullptr, 141, "chkHorizonSendBlankAccountRef",
         "Send blank Account Ref if no \"Back Office Account\" exists", S::Number, T::Value},
        {10, nullptr, 163, "chkHorizonTagTelephoneWithSwitchboard", "Tag telephone number with <switchboard>",
         S::Number, T::Value},
        {10, nullptr, 167, "chkUseAdditionalOrderReferences", "Use Additional Order References", S::Is1, T::Value},
        {10, nullptr, 168, "chkDontIncludeCompanyInDeliveryAddress", "Don't Include Company in Delivery Address",
         S::Is1, T::Value},
        {10, nullptr, 173, "chkHorizonUseAdditionalLineNotes", "Use Additional Line Notes", S::Is1, T::Value},
        {10, nullptr, 175, "chkHorizonIncludeCardAuthorisationInfo", "Include Card Authorisation Information", S::Is1,
         T::Value},
        {10, kFtpFrame, 169, "txtftpHorizon(0)", "URL", S::Text, T::Text},
        {10, kFtpFrame, 170, "txtftpHorizon(1)", "Login", S::Text, T::Text},
        {10, kFtpFrame, 171, "txtftpHorizon(2)", "P/W", S::Text, T::Text},
        {10, kFtpFrame, 172, "txtftpHorizon(3)", "Path", S::Text, T::Text},
        {10, "Contract Price Type", 176, "optHorizonContractPriceType", "Amend|Replace", S::Option1, T::Option1},

        // Tab 11: the REST API.
        {11, nullptr, 149, "txtTirovanX(0)", "API endpoint  (optional ;)", S::Text, T::Text},
        {11, nullptr, 150, "txtTirovanX(1)", "API key  (allows ;)", S::Text, T::Text},
        {11, nullptr, 151, "txtTirovanX(2)", "Process Orders in batches of ", S::WholeNumber, T::WholeNumber},
        {11, nullptr, 156, "chkDontMergeAddressLine3", "Don't Merge Address Line 3", S::Is1, T::OneZero},
        {11, "Payment Status to Accept", 154, "chkTiroXPaymentStatus", "PreAuth|Paid|On Account", S::Fields, T::Fields},
    };
    // The caller gets a reference to the static vector itself, so no copy is made and it stays
    // valid after this returns.
    return controls;
}

// Finds a control by its line value. Entries whose line is 0 or less are left out of the index, so
// they can never be found this way; a line that no entry has gives nullptr.
const WindowControl* controlForLine(int line)
{
    // The lambda runs once, while the static is being initialised. The pointers it stores point
    // into windowControls' static vector, which lives as long as the program.
    static const QHash<int, const WindowControl*> byLine = [] {
        QHash<int, const WindowControl*> map;
        // If two entries shared a line, QHash::insert would replace the earlier pointer, and the
        // later entry in table order would win.
        for (const WindowControl& c : windowControls())
            if (c.line > 0)
                map.insert(c.line, &c);
        return map;
    }();
    // Callers must check for nullptr before dereferencing, since an unknown line returns the
    // default given here.
    return byLine.value(line, nullptr);
}

// Only these four show rules make a control an array of elements. Every other rule, Grid and Text
// included, gives a single element with its plain name.
bool isArray(const WindowControl& control)
{
    switch (control.shown) {
    case ShowRule::Bands:
    case ShowRule::Option0:
    case ShowRule::Option1:
    case ShowRule::Fields:
        return true;
    default:
        return false;
    }
}

// A null caption becomes an empty string, so a non-array entry with no caption, such as txtPrefix,
// still gives one empty caption. Array captions are split on '|' with empty parts kept:
// "PreAuth|Paid|On Account" gives three captions, and a caption with no '|' gives one.
QStringList elementCaptions(const WindowControl& control)
{
    const QString caption = QString::fromUtf8(control.caption ? control.caption : "");
    return isArray(control) ? caption.split(QLatin1Char('|')) : QStringList{caption};
}

// Array controls get one name per element, with the index in parentheses counting from 0, so
// optSageModule gives optSageModule(0) and optSageModule(1). Non-array controls keep their plain
// name. Entries written as txtTirovanX(2) or txtftpHorizon(2) are therefore single controls whose
// stored name already contains the parentheses; none of them comes from this expansion.
QStringList elementNames(const WindowControl& control)
{
    const QString name = QString::fromLatin1(control.name);
    if (!isArray(control))
        return {name};
    QStringList names;
    // The loop runs to the count elementCaptions gives, so the k-th name pairs with the k-th
    // caption by index.
    for (qsizetype k = 0; k < elementCaptions(control).size(); ++k)
        names << QStringLiteral("%1(%2)").arg(name).arg(k);
    return names;
}

// Each button carries a tab, a frame caption or nullptr, its widget name, its caption and the
// SettingsButton value it is tied to. Like the control table, the vector is a static built on the
// first call.
const std::vector<WindowButton>& windowButtons()
{
    using B = SettingsButton;
    // The bulk frame holds six buttons across tabs 1, 2, 3 and 11. The two tab 3 ftp buttons use
    // the same frame constants as the tab 3 ftp boxes, and the MS SQL Server test uses the same
    // constant as the tab 8 server boxes.
    static const std::vector<WindowButton> buttons{
        {0, nullptr, "cmdCheckConnection", "Check Connection to Tirovan Server", B::CheckConnection},
        {0, nullptr, "cmdTest", "Test Connection", B::TestConnection},
        {1, kBulkFrame, "cmdSetOPTran", "Set all Web Orders to Processed", B::SetWebOrdersProcessed},
        {2, nullptr, "cmdtestPulseLink", "1st Pulse Link Test", B::FirstPulseLinkTest},
        {2, nullptr, "Command1", "Final Pulse Link Test", B::FinalPulseLinkTest},
        {2, kBulkFrame, "cmdPulseUpdateNewContractStructure", "Update New Contract Structure",
         B::UpdateContractStructure},
        {2, kBulkFrame, "cmdResetAllPulseProducts", "Reset All Products", B::ResetPulseProducts},
        {2, kBulkFrame, "Command2", "Reset All Customers", B::ResetPulseCustomers},
        {3, kTirovanFtpFrame, "cmdTestTirovanFTP", "test", B::TestTirovanFtp},
        {3, kProgressFtpFrame, "cmdPressTest", "test", B::TestProgressFtp},
        // Apart from the prefix box it changes, its caption says what it updates.
        {3, kBulkFrame, "cmdUpdateProgressAccountPrefix", "Update Existing Account Codes", B::UpdateAccountPrefixes},
        {7, nullptr, "cmdCheck2Way", "Check 2-way settings", B::Check2Way},
        {8, kSqlServerFrame, "cmdTestMSSql", "Test", B::TestMsSql},
        {11, nullptr, "cmdTestTirovanXAPIKey", "Test", B::TestTirovanXApiKey},
        {11, kUploadTestFrame, "Command3", "test", B::UploadTest},
        {11, kBulkFrame, "cmdSetAllTiroXOrdersToprocessed", "Set all tiroX Orders to Processed",
         B::SetTiroXOrdersProcessed},
    };
    return buttons;
}

// Each spinner names the control it steps, then its own widget name, then its step values. The two
// timer spinners share kIntervalSpinner from core/ProcessingClock.h; the other three give their
// three values inline, and UpDown3 leaves the last one as std::nullopt. Each stepped name matches
// an entry in windowControls, so renaming a control there means renaming it here as well.
const std::vector<WindowSpinner>& windowSpinners()
{
    static const std::vector<WindowSpinner> spinners{
        {"lblFTPTimer", "UpDown1", kIntervalSpinner},
        {"lblFTP2wayTimer", "UpDown2", kIntervalSpinner},
        {"lblProcessFilesInBatchesOf", "UpDown3", {1, 0, std::nullopt}},
        {"txtTirovanX(2)", "UpDown4", {1, 1, 100}},
        {"lblOPTranValue", "UpDownOPTranValue", {2, 0, 20}},
    };
    return spinners;
}

// Extra texts keyed by control name, with nullptr in any slot an entry does not fill.
// txtProgressStructuredDelimiter is the only entry that fills the first text slot. The last slot
// holds the longer texts, given here for chkAutoStart and three tab 1 boxes.
const std::vector<ControlTexts>& controlTexts()
{
    static const std::vector<ControlTexts> texts{
        {"lblFTPTimer", nullptr, "minutes", nullptr},
        {"lblFTP2wayTimer", nullptr, "minutes", nullptr},
        {"chkAutoStart", nullptr, nullptr,
         "To start Quorvel when you log in, put a desktop entry for it (quorvel.desktop with "
         "Type=Application and Exec=<full path of quorvel>) in ~/.config/autostart; see the README."},
        {"txtDocumentPath", nullptr, nullptr,
         "This is the path that Quorvel will drop the file ready for the 3rd party system to pick up and process"},
        {"txtSurferCode", nullptr, nullptr,
         "This is the customer ID to be used for general surfer customers from the web that do not have an "
         "account set up on the 3rd party system."},
        {"txtCarriage", nullptr, nullptr,
         "This is the Product Code on the 3rd party system that will be used to hold the carriage cost from a "
         "web sales order"},
        {"txtProgressStructuredDelimiter", "P/O ref", "cost centre", nullptr},
    };
    return texts;
}

// Tabs are numbered from 1, so the caption for tab t is at index t - 1. Tab 0, the main area, and
// any number above kSettingsTabCount give an empty string instead of reading outside the array.
// For example, tabCaption(11) gives "tirovanX Settings" and tabCaption(0) gives "".
QString tabCaption(int tab)
{
    // Eleven captions are listed, in tab order, in an array of kSettingsTabCount slots. Adding a
    // tab means raising that count and appending its caption here, or the new tab reads an
    // unfilled slot.
    static const char* const captions[kSettingsTabCount] = {"Progress, Prima, Pulse, Vision, Sage, Horizon",
                                                            "Pulse",
                                                            "Progress",
                                                            "Sage",
                                                            "Prima",
                                                            "Vision",
                                                            "XML 2-way",
                                                            "Misc",
                                                            "Spicers",
                                                            "Horizon",
                                                            "tirovanX Settings"};
    return tab >= 1 && tab <= kSettingsTabCount ? QString::fromLatin1(captions[tab - 1]) : QString();
}

// Only tabs 3 and 7 have this caption. Every other tab number, including 0 for the main area, gets
// an empty string.
QString looseFrameCaption(int tab)
{
    if (tab == 3)
        return QStringLiteral("Info required when customers are created on Progress via the Quorvel interface");
    if (tab == 7)
        return QStringLiteral("XML 2-way");
    return QString();
}

// Tool tips keyed by the exact widget name. A name with no entry, including any name that differs
// only in case, gives an empty QString through QHash::value. Both statics are built once, on the
// first call.
QString toolTipFor(const QString& name)
{
    // Declared before the map: statics inside one function are initialised in order, so this
    // string already exists when the six entries below copy it.
    static const QString kManySites = QStringLiteral("For multiple databases delimit with a ; (semi colon)");
    static const QHash<QString, QString> tips{
        {QStringLiteral("txtDatabase"), kManySites},
        {QStringLiteral("txtPrefix"), kManySites},
        {QStringLiteral("txtITStore"), kManySites},
        {QStringLiteral("txtNewCustomerPrefix"), kManySites},
        {QStringLiteral("txtXmlSitesToUse"), kManySites},
        {QStringLiteral("txtProgressTwoWayToUse"), kManySites},
        {QStringLiteral("txtWebProductPrefixToStrip"),
         QStringLiteral("Only enter text here where it is required to strip it from the front of a web product "
                        "before importing into the back office system")},
        {QStringLiteral("chkFormatPostcode"),
         QStringLiteral("Ticking this option will format the postcode field with a space")},
        {QStringLiteral("chkAutoStart"),
         QStringLiteral("Tick this option to start the polling process when Quorvel is opened")},
        {QStringLiteral("cmdCheckConnection"),
         QStringLiteral("Use this button to check thatthis PC/server can coonect to the Tirovan web server")},
        {QStringLiteral("chkPutCarriageOntoEveryOrder"),
         QStringLiteral("Ticking this will force a delivery product code to go onto orders where no delivery has "
                        "been charged at 0.00")},
        {QStringLiteral("chkSaveCustomerBackups"),
         QStringLiteral("For GDPR compliance it is recommended to have this option unticked")},
        {QStringLiteral("chkXMLOnlyCreateAddresses"),
         QStringLiteral("Ticking this option means that any addresses sent from the back office system will not "
                        "update an already created address on the web")},
        {QStringLiteral("chkVisionUseDescriptionForAccountCustomer"),
         QStringLiteral("If this is ticked it will use the Address Description in place of the Address "
                        "Description instead of the contact name")},
        {QStringLiteral("chkProgressStructuredReferencing"),
         QStringLiteral("Ticking this will mean that the ContractOrderReference in Progress will be updated with "
                        "just the costcentre where a cost centre is present")},
        {QStringLiteral("chkSage_Everything_On_Account"),
         QStringLiteral("Forces all payments from web to go on  as account")},
        {QStringLiteral("txtPulsePath"), QStringLiteral("Enter the full path and file name of the database")},
        {QStringLiteral("txtPulseVowCode"),
         QStringLiteral("Enter this if you are using the VOW catalogue on the Tirovan site")},
        {QStringLiteral("txtPulseSpicersCode"),
         QStringLiteral("Enter this if you are using the Spicers catalogue on the Tirovan site")},
        {QStringLiteral("txtSection"), QStringLiteral("Ledger Section")},
        {QStringLiteral("txtNominal"), QStringLiteral("Ledger Section")},
        {QStringLiteral("txtINVFMT"), QStringLiteral("Invoice Format")},
        {QStringLiteral("txtMINOVAL"), QStringLiteral("Minimum order value - optional")},
        {QStringLiteral("txtMINOCOD"), QStringLiteral("Minimum order charge code - optional")},
        {QStringLiteral("txtMINOCHG"), QStringLiteral("Use Minimum Order Charge (Y/N) - optional")},
        {QStringLiteral("cmdAddProductCode"), QStringLiteral("Click to add a new line")},
        {QStringLiteral("cmdUpadteAdditionalOrdersSwitchProductCodes"),
         QStringLiteral("Click to update the selected store")},
        {QStringLiteral("cmdUpdateProgressAccountPrefix"), QStringLiteral("Update  Existing Account Codes")},
    };
    return tips.value(name);
}

// Combo box items by widget name. Any name other than the three handled here gives an empty list.
QStringList comboItems(const QString& name)
{
    if (name == QLatin1String("cmbSystem"))
        return {QStringLiteral("Progress"), QStringLiteral("Pulse"),    QStringLiteral("Sage"),
                QStringLiteral("Prima"),    QStringLiteral("Vision"),   QStringLiteral("Horizon"),
                QStringLiteral("SM"),       QStringLiteral("Tharstern")};
    if (name == QLatin1String("cmbODBC"))
        return {QStringLiteral("MySQL ODBC 3.51 Driver"), QStringLiteral("MySQL ODBC 5.1 Driver"),
                QStringLiteral("MySQL ODBC 5.2 ANSI Driver"), QStringLiteral("MySQL ODBC 5.3 ANSI Driver")};
    // Both bounds are inclusive, so the Sage list has fourteen items, from "19" to "32", each
    // built as a decimal string.
    if (name == QLatin1String("cmbSage")) {
        QStringList versions;
        for (int v = 19; v <= 32; ++v)
            versions << QString::number(v);
        return versions;
    }
    return {};
}

// Names whose values count as secret, matched exactly and case-sensitively against the whole
// widget name. The list includes the indexed names txtftp2way(2), txtftpHorizon(2) and
// txtTirovanX(1). Any name not listed, such as txtFtpLogin or an unknown name, gives false.
bool isSecret(const QString& name)
{
    static const QStringList secrets{
        QStringLiteral("txtPasscode"),      QStringLiteral("txtNewPassword"),  QStringLiteral("txtSagePassword"),
        QStringLiteral("txtFtpPassword"),   QStringLiteral("txtFtpPassword2"), QStringLiteral("txtPulsePassword"),
        QStringLiteral("txtMSSQLpwd"),      QStringLiteral("txtProfSPW"),      QStringLiteral("txtftp2way(2)"),
        QStringLiteral("txtftpHorizon(2)"), QStringLiteral("txtTirovanX(1)"),
    };
    // QStringList::contains compares each stored name in turn against the given name.
    return secrets.contains(name);
}

} // namespace quorvel
