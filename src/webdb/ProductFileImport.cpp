#include "webdb/ProductFileImport.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/BatchStatementText.h"
#include "webdb/GlobalContracts.h"
#include "webdb/ProductFailure.h"
#include "webdb/ProductRows.h"
#include "webdb/ProductRules.h"
#include "webdb/ProductSideTables.h"
#include "webdb/ProductStatements.h"
#include "webdb/TirovanConnection.h"
#include "webdb/TemporaryTables.h"
#include "webdb/TirovanStoreId.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace quorvel {

namespace {

// A derived table "v" of `rows` rows of bound values, its columns named:
// "(SELECT ? AS a, ? AS b UNION ALL SELECT ?, ? ...) v".
QString valueRows(const QStringList& columns, qsizetype rows)
{
    QString first = QStringLiteral("SELECT ");
    QString next = QStringLiteral(" UNION ALL SELECT ");
    for (qsizetype c = 0; c < columns.size(); ++c) {
        first += (c ? QStringLiteral(", ? AS ") : QStringLiteral("? AS ")) + columns[c];
        next += c ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    QString text = QLatin1Char('(') + first;
    text.reserve(text.size() + rows * next.size() + 4);
    for (qsizetype i = 1; i < rows; ++i)
        text += next;
    return text + QStringLiteral(") v");
}

// The most parameters a statement of many rows is given. The driver pays
// for each parameter of a statement the first time a connection binds it
// (about as much as the server takes to write a short row), so a batch's
// rows go in statements of a few hundred rows each rather than one: the
// same statement is then bound again and again, and the first binding of
// each costs little.
constexpr qsizetype kParametersPerStatement = 2000;

// Runs `statement(rows)` for the rows of `params` (`perRow` values a row)
// in statements of at most kParametersPerStatement parameters, each
// followed by the parameters `after`.
template <typename Statement>
void inStatements(WebDbStatements& db, qsizetype perRow, const QVariantList& params, Statement statement,
                  const QVariantList& after = {})
{
    const qsizetype rows = params.size() / perRow;
    const qsizetype most = std::max<qsizetype>(1, kParametersPerStatement / perRow);
    for (qsizetype from = 0; from < rows; from += most) {
        const qsizetype n = std::min(most, rows - from);
        db.execute(statement(n), params.mid(from * perRow, n * perRow) + after);
    }
}

// The columns of the temporary tables the amend's values go through (see
// Batch::loadValues): whole numbers, doubles and texts as the values are
// bound, so that each value reaches the shop's column exactly as it would
// from the bound value itself.
#define QUORVEL_TEXT " LONGTEXT CHARACTER SET utf8mb4"
const QString kProductValues = QStringLiteral(
    "id BIGINT, vat BIGINT, shortDescription" QUORVEL_TEXT ", details" QUORVEL_TEXT ", price DOUBLE, weight DOUBLE,"
    " cost DOUBLE, discountLetter" QUORVEL_TEXT ", kingfield" QUORVEL_TEXT ", spicers" QUORVEL_TEXT
    ", manufacturer" QUORVEL_TEXT ", pack BIGINT, recycled BIGINT, setIspc INT, ispc" QUORVEL_TEXT
    ", setBrand INT, brand" QUORVEL_TEXT ", setImage INT, image" QUORVEL_TEXT ", catalogued BIGINT");
const QString kCostValues = QStringLiteral("id BIGINT, cost DOUBLE");
#undef QUORVEL_TEXT

// Two products of one batch write the same rows: the batch is imported one
// product at a time instead, where the later one finds what the earlier
// wrote.
struct SharedRows {};

// The account may not make the batch's temporary tables: every batch would
// be refused, so the file's products go one at a time.
struct NoTemporaryTables {
    Status refusal;
};

// Makes a temporary table of the batch; a refused grant throws
// NoTemporaryTables.
void createTemporaryTable(WebDbStatements& db, const QString& sql)
{
    try {
        db.execute(sql);
    } catch (const WebDbFailure& failure) {
        if (isTemporaryTablesRefused(failure.status))
            throw NoTemporaryTables{failure.status};
        throw;
    }
}

enum class Road { Core, Insert, Amend };

// One product of a batch and what the batch found and decided for it.
struct Planned {
    ProductImportRecord product; // with its ISPC code as its road stores it
    Road road = Road::Insert;
    QList<qlonglong> own;      // the store's shared rows of the code
    QString catalogued;        // the product id the site's catalogues give the code
    QList<qlonglong> costRows; // catalogue 5's cost-file rows of the code's shared rows
    QString idProduct;         // the id its side data go to ("" none)
};

// One batch, written inside the caller's transaction. Every statement
// failure throws WebDbFailure; two products that meet in the same rows
// throw SharedRows.
class Batch {
public:
    Batch(Context& ctx, TirovanConnection& connection, const ProductImportOptions& options,
          std::vector<Planned>& planned, QString& qtyBreakContract)
        : m_ctx(ctx), m_db(connection), m_options(options), m_planned(planned), m_store(ctx.state.TirovanStoreId),
          m_storeId(webIdParameter(m_store)), m_qtyBreakContract(qtyBreakContract)
    {
    }

    void write()
    {
        lookUp();
        choose();
        insertNew();
        amendExisting();
        writeAttributes();
        writeQtyBreaks();
    }

private:
    void loadCodes();
    std::vector<QList<qlonglong>> ownRows();
    void lookUp();
    void choose();
    void insertNew();
    void amendExisting();
    void writeAttributes();
    void writeQtyBreaks();
    QHash<QString, QString> brandNames();
    void loadValues(const QString& table, const QString& columns, const QVariantList& params);

    Context& m_ctx;
    WebDbStatements m_db;
    const ProductImportOptions& m_options;
    std::vector<Planned>& m_planned;
    const QString m_store;
    const QVariant m_storeId;
    QString& m_qtyBreakContract;
    QVariantList m_siteCatalogues; // the catalogue ids of the site's catalogue rows
};

// The batch's codes, in a table of the connection's own whose columns have
// the types and collations of the columns the codes are compared with (the
// shared products' sku, the cost file's sku): joined with the shop's
// tables, each code is compared as the one-product statements compare it.
void Batch::loadCodes()
{
    createTemporaryTable(m_db,
                         QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS quorvel_product_codes ENGINE=MEMORY"
                                        " AS SELECT 0 AS i, gvp.sku AS sku, pc.sku AS costSku"
                                        " FROM pelmor_gravik.gv_p_products gvp, products_costfile pc WHERE 1 = 0"));
    m_db.execute(QStringLiteral("DELETE FROM quorvel_product_codes"));
    QVariantList params;
    for (qsizetype i = 0; i < qsizetype(m_planned.size()); ++i) {
        const QString sku = EscapeSqlValue(m_planned[size_t(i)].product.ProductCode);
        params << int(i) << sku << sku;
    }
    inStatements(m_db, 3, params, [](qsizetype rows) {
        return QStringLiteral("INSERT INTO quorvel_product_codes (i, sku, costSku) VALUES ")
               + repeatedRow(QStringLiteral("(?, ?, ?)"), rows);
    });
}

// The store's own shared rows of each code, by position in the batch.
std::vector<QList<qlonglong>> Batch::ownRows()
{
    std::vector<QList<qlonglong>> own(m_planned.size());
    const SqlRows rows = m_db.query(QStringLiteral("SELECT t.i, gvp.idProduct FROM quorvel_product_codes t"
                                                   " STRAIGHT_JOIN pelmor_gravik.gv_p_products gvp"
                                                   " ON gvp.sku = t.sku AND gvp.tirovan_store = ?"
                                                   " ORDER BY t.i, gvp.idProduct"),
                                    {m_storeId});
    for (int r = 0; r < rows.size(); ++r)
        own[size_t(rows.value(r, 0).toInt())] << rows.value(r, 1).toLongLong();
    return own;
}

// What each product's statements would ask one at a time: its listing in
// the core catalogue, the store's own rows of the code, the product id the
// site's catalogues give the code (ranked as getidProduct ranks) and the
// code's cost-file rows.
void Batch::lookUp()
{
    loadCodes();
    const std::vector<QList<qlonglong>> own = ownRows();
    for (size_t i = 0; i < m_planned.size(); ++i)
        m_planned[i].own = own[i];

    std::vector<bool> core(m_planned.size(), false);
    m_siteCatalogues = catalogueIdsOf(m_db, false);
    SqlRows rows;
    if (!m_siteCatalogues.isEmpty()) {
        rows = m_db.query(QStringLiteral("SELECT t.i, COUNT(*) AS n FROM quorvel_product_codes t"
                                         " STRAIGHT_JOIN pelmor_gravik.gv_p_products gvpp"
                                         " ON gvpp.sku = t.sku AND gvpp.tirovan_store = 0"
                                         " STRAIGHT_JOIN catalogues_products cp ON cp.idCatalogueProduct IN (")
                              + placeholders(m_siteCatalogues.size())
                              + QStringLiteral(") AND cp.idProductCatalogue = gvpp.idProduct GROUP BY t.i"),
                          m_siteCatalogues);
        for (int r = 0; r < rows.size(); ++r)
            core[size_t(rows.value(r, 0).toInt())] = rows.value(r, 1).toLongLong() > 0;
    }

    // Catalogue 5 first, then the lowest Priority (NULL before any), then
    // the lowest catalogue id, then the lowest product id.
    struct Rank {
        bool five;
        std::optional<qlonglong> priority;
        qlonglong catalogue;
        qlonglong id;
        bool before(const Rank& o) const
        {
            if (five != o.five)
                return five;
            if (priority != o.priority)
                return !priority || (o.priority && *priority < *o.priority);
            if (catalogue != o.catalogue)
                return catalogue < o.catalogue;
            return id < o.id;
        }
    };
    // Only an amended product, and a core-catalogue one with breaks, uses
    // the product id and cost-file rows: a batch of new products alone
    // does not ask for them.
    bool amends = false;
    bool ranks = false;
    for (size_t i = 0; i < m_planned.size(); ++i) {
        amends = amends || (!core[i] && !m_planned[i].own.isEmpty());
        ranks = ranks || (core[i] && m_planned[i].product.QtyBreakCount > 0);
    }
    ranks = ranks || amends;
    std::vector<std::optional<Rank>> best(m_planned.size());
    if (ranks)
        rows = m_db.query(
            QStringLiteral("SELECT t.i, cp.idProductCatalogue AS id, cp.idCatalogueProduct AS catalogue,"
                           " c.Priority AS priority FROM quorvel_product_codes t"
                           " STRAIGHT_JOIN pelmor_gravik.gv_p_products gvp ON gvp.sku = t.sku"
                           " STRAIGHT_JOIN catalogues c STRAIGHT_JOIN catalogues_products cp"
                           " ON cp.idCatalogueProduct = c.idCatalogue AND cp.idProductCatalogue = gvp.idProduct"));
    for (int r = 0; ranks && r < rows.size(); ++r) {
        const QVariant priority = rows.value(r, 3);
        const Rank rank{rows.value(r, 2).toLongLong() == 5,
                        priority.isNull() ? std::nullopt : std::optional<qlonglong>(priority.toLongLong()),
                        rows.value(r, 2).toLongLong(), rows.value(r, 1).toLongLong()};
        std::optional<Rank>& b = best[size_t(rows.value(r, 0).toInt())];
        if (!b || rank.before(*b))
            b = rank;
    }

    std::vector<QList<qlonglong>> cost(m_planned.size());
    if (amends)
        rows = m_db.query(QStringLiteral("SELECT t.i, pc.idProduct FROM quorvel_product_codes t"
                                         " STRAIGHT_JOIN pelmor_gravik.gv_p_products gvp ON gvp.sku = t.sku"
                                         " STRAIGHT_JOIN products_costfile pc ON pc.idProduct = gvp.idProduct"
                                         " AND pc.catalogue = '5' AND pc.sku = t.costSku ORDER BY t.i, pc.idProduct"));
    for (int r = 0; amends && r < rows.size(); ++r)
        cost[size_t(rows.value(r, 0).toInt())] << rows.value(r, 1).toLongLong();

    for (size_t i = 0; i < m_planned.size(); ++i) {
        Planned& p = m_planned[i];
        p.catalogued = best[i] ? QString::number(best[i]->id) : QString();
        p.costRows = cost[i];
        p.road = core[i] ? Road::Core : p.own.isEmpty() ? Road::Insert : Road::Amend;
    }
}

// Each product's road and the rows it writes; products that would write
// the same rows make the batch go one product at a time.
void Batch::choose()
{
    QSet<QString> taken;
    for (Planned& p : m_planned) {
        QSet<QString> mine;
        switch (p.road) {
        case Road::Core:
            if (p.product.QtyBreakCount > 0)
                p.idProduct = p.catalogued;
            break;
        case Road::Insert:
            p.product.BOSSFCode = ispcForInsert(ispcFiveCharacterRule(p.product.BOSSFCode));
            break;
        case Road::Amend:
            p.product.BOSSFCode = ispcForAmend(ispcFiveCharacterRule(p.product.BOSSFCode));
            p.idProduct = p.catalogued;
            for (qlonglong id : std::as_const(p.own))
                mine.insert(QStringLiteral("p") + QString::number(id));
            for (qlonglong id : std::as_const(p.costRows))
                mine.insert(QStringLiteral("c") + QString::number(id));
            break;
        }
        if (!p.idProduct.isEmpty())
            mine.insert(QStringLiteral("p") + p.idProduct);
        for (const QString& key : std::as_const(mine)) {
            if (taken.contains(key))
                throw SharedRows{};
            taken.insert(key);
        }
    }
}

// The new products' rows, as InsertTirovanProduct writes them, a table at
// a time.
void Batch::insertNew()
{
    std::vector<Planned*> fresh;
    for (Planned& p : m_planned) {
        if (p.road == Road::Insert)
            fresh.push_back(&p);
    }
    if (fresh.empty())
        return;
    std::vector<QString> images;
    std::vector<NewProductValues> values;
    values.reserve(fresh.size());
    for (Planned* p : fresh) {
        images.push_back(imageForInsert(p->product, m_store, m_options.noImages));
        values.push_back(newProductValues(m_ctx.state, p->product, m_store, p->product.BOSSFCode, images.back()));
    }
    const qsizetype n = qsizetype(fresh.size());
    QVariantList params;
    for (const NewProductValues& v : values)
        params += newRowValues(NewRow::Product, v, QVariant());
    inStatements(m_db, params.size() / n, params,
                 [](qsizetype rows) { return newRowsStatement(NewRow::Product, int(rows)); });

    // Each new product's id, found by its code as the next product's
    // statements would find it: exactly its own new row, unless the shop
    // takes two codes of the batch for one.
    const std::vector<QList<qlonglong>> own = ownRows();
    for (size_t i = 0; i < m_planned.size(); ++i) {
        Planned& p = m_planned[i];
        if (p.road != Road::Insert) {
            if (own[i] != p.own)
                throw SharedRows{};
            continue;
        }
        if (own[i].size() != 1)
            throw SharedRows{};
        p.idProduct = QString::number(own[i].first());
    }
    for (NewRow table : {NewRow::CostFile, NewRow::SiteCatalogue, NewRow::SharedCatalogue, NewRow::Category,
                         NewRow::SearchWord, NewRow::Search}) {
        params.clear();
        for (qsizetype i = 0; i < n; ++i)
            params += newRowValues(table, values[size_t(i)], webIdParameter(fresh[size_t(i)]->idProduct));
        inStatements(m_db, params.size() / n, params,
                     [table](qsizetype rows) { return newRowsStatement(table, int(rows)); });
    }
}

// Puts rows of values (params, `columns` of `table` a row) into `table`, a
// temporary table of the connection's own, made afresh, a few hundred rows
// a statement, for an UPDATE that joins it with a table of the shop. The
// server joins such a table for a fraction of what a derived table of
// UNION ALL SELECTs of bound values costs it for each row. (Dropping and
// making a temporary table again costs the server less than emptying it,
// and neither ends the batch's transaction.)
void Batch::loadValues(const QString& table, const QString& columns, const QVariantList& params)
{
    m_db.execute(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + table);
    createTemporaryTable(m_db, QStringLiteral("CREATE TEMPORARY TABLE ") + table + QStringLiteral(" (") + columns
                                   + QStringLiteral(") ENGINE=InnoDB"));
    const qsizetype perRow = columns.count(QLatin1Char(',')) + 1;
    const QString row = QLatin1Char('(') + placeholders(perRow) + QLatin1Char(')');
    inStatements(m_db, perRow, params, [&](qsizetype n) {
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ") + repeatedRow(row, n);
    });
}

// The existing products' rows, as AmendTirovanProduct sets them, a table at
// a time. A column the one-product amend leaves out of its SET list for a
// product (no category, no brand, no image) keeps its value.
void Batch::amendExisting()
{
    std::vector<Planned*> amended;
    for (Planned& p : m_planned) {
        if (p.road == Road::Amend)
            amended.push_back(&p);
    }
    if (amended.empty())
        return;

    struct Values {
        int vat;
        int recycled;
        bool setIspc;
        QString brand;
        bool setBrand;
        QString image;
        bool setImage;
    };
    std::vector<Values> values;
    for (Planned* p : amended) {
        const std::optional<QString> brand = brandForAmend(p->product.BrandId);
        const std::optional<QString> image = imageForAmend(p->product, m_store, m_options.noImages);
        values.push_back({vatFlag(m_ctx.state, p->product), recycledFlag(p->product), ispcIsSet(p->product.BOSSFCode),
                          brand.value_or(QString()), brand.has_value(), EscapeSqlValue(image.value_or(QString())),
                          image.has_value()});
    }

    // The shared product rows of the store with each code.
    QVariantList params;
    for (size_t i = 0; i < amended.size(); ++i) {
        const ProductImportRecord& r = amended[i]->product;
        const Values& v = values[i];
        for (qlonglong id : std::as_const(amended[i]->own)) {
            params << id << v.vat << EscapeSqlValue(r.ShortDescription) << EscapeSqlValue(r.LongDescription)
                   << r.UnitSell << r.Weight << r.UnitCost << r.DiscountLetter << EscapeSqlValue(r.KingFieldCode)
                   << EscapeSqlValue(r.SpicersCode) << EscapeSqlValue(r.ManufacturesCode) << r.PackSize << v.recycled
                   << int(v.setIspc) << r.BOSSFCode << int(v.setBrand) << v.brand << int(v.setImage) << v.image
                   << webIdParameter(amended[i]->idProduct);
        }
    }
    loadValues(QStringLiteral("quorvel_amended_products"), kProductValues, params);
    m_db.execute(
        QStringLiteral(
            "UPDATE quorvel_amended_products v STRAIGHT_JOIN pelmor_gravik.gv_p_products g ON g.idProduct = v.id"
            " SET g.vatCode = v.vat, g.active = -1, g.shortDescription = v.shortDescription,"
            " g.details = v.details, g.price = v.price, g.listPrice = v.price, g.bToBPrice = v.price,"
            " g.weight = v.weight, g.cost = v.cost, g.discountLetter = v.discountLetter,"
            " g.kingfieldCode = v.kingfield, g.spicersCode = v.spicers,"
            " g.manufacturerCode = v.manufacturer, g.packSize1 = v.pack, g.packSize2 = v.pack,"
            " g.recycled = v.recycled, g.ISPCfull = IF(v.setIspc, v.ispc, g.ISPCfull),"
            " g.ISPCstandard = IF(v.setIspc, v.ispc, g.ISPCstandard),"
            " g.brandGroup = IF(v.setBrand, v.brand, g.brandGroup),"
            " g.imageUrl = IF(v.setImage, v.image, g.imageUrl),"
            " g.smallImageUrl = IF(v.setImage, v.image, g.smallImageUrl)")
        + (m_options.keepDescription ? QString() : QStringLiteral(", g.description = v.shortDescription")));

    // Catalogue 5's cost-file rows of those shared products.
    params.clear();
    for (Planned* p : amended) {
        for (qlonglong id : std::as_const(p->costRows))
            params << id << p->product.UnitCost;
    }
    if (!params.isEmpty()) {
        loadValues(QStringLiteral("quorvel_amended_costs"), kCostValues, params);
        m_db.execute(QStringLiteral("UPDATE quorvel_amended_costs v STRAIGHT_JOIN products_costfile pc"
                                    " ON pc.idProduct = v.id AND pc.catalogue = '5' SET pc.costPrice = v.cost"));
    }

    // The catalogue rows and category of the product id the site's
    // catalogues give each code ("catalogued" in the shared products' rows
    // of the code: a catalogue row that two of them give is set once, with
    // the same values).
    bool catalogued = false;
    bool categories = false;
    for (size_t i = 0; i < amended.size(); ++i) {
        if (!amended[i]->idProduct.isEmpty()) {
            catalogued = true;
            categories = categories || values[i].setIspc;
        }
    }
    if (!catalogued)
        return;
    const QString categoryAndBrand = QStringLiteral(
        ", cp.ISPCfull = IF(v.setIspc, v.ispc, cp.ISPCfull), cp.ISPCstandard = IF(v.setIspc, v.ispc, cp.ISPCstandard),"
        " cp.brandGroup = IF(v.setBrand, v.brand, cp.brandGroup)");
    const QVariantList& siteCatalogues = m_siteCatalogues;
    if (!siteCatalogues.isEmpty())
        m_db.execute(QStringLiteral("UPDATE quorvel_amended_products v STRAIGHT_JOIN catalogues_products cp"
                                    " ON cp.idProductCatalogue = v.catalogued AND cp.idCatalogueProduct IN (")
                         + placeholders(siteCatalogues.size())
                         + QStringLiteral(
                             ") SET cp.vatCode = v.vat, cp.costPrice = v.cost, cp.matrix = v.discountLetter,"
                             " cp.rrpPrice = v.price, cp.recycled = v.recycled")
                         + categoryAndBrand,
                     siteCatalogues);
    const QVariantList sharedCatalogues = catalogueIdsOf(m_db, true);
    if (!sharedCatalogues.isEmpty())
        m_db.execute(
            QStringLiteral("UPDATE quorvel_amended_products v STRAIGHT_JOIN pelmor_gravik.catalogues_products cp"
                           " ON cp.idProductCatalogue = v.catalogued AND cp.tirovan_store = ?"
                           " AND cp.idCatalogueProduct IN (")
                + placeholders(sharedCatalogues.size())
                + QStringLiteral(") SET cp.matrix = v.discountLetter, cp.costPrice = v.cost, cp.vatCode = v.vat,"
                                 " cp.rrpPrice = v.price, cp.recycled = v.recycled")
                + categoryAndBrand,
            QVariantList{m_storeId} + sharedCatalogues);
    if (categories)
        m_db.execute(QStringLiteral("UPDATE quorvel_amended_products v STRAIGHT_JOIN categories_products c"
                                    " ON c.idProduct = v.catalogued AND v.setIspc SET c.idCategory = v.ispc"));
}

// The names of the brands the batch's products name, as getTirovanBrandName
// gives them ("" for an id the shared brand table does not have).
QHash<QString, QString> Batch::brandNames()
{
    QHash<QString, QString> names;
    QVariantList ids;
    for (const Planned& p : m_planned) {
        if (p.road == Road::Core || p.idProduct.isEmpty() || !isDigitsOnly(p.product.BrandId)
            || names.contains(p.product.BrandId))
            continue;
        names.insert(p.product.BrandId, QString());
        bool fits = false;
        const qlonglong id = p.product.BrandId.toLongLong(&fits);
        if (fits)
            ids << id;
    }
    if (ids.isEmpty())
        return names;
    const SqlRows rows = m_db.query(QStringLiteral("SELECT id_gv_a_brand, brandName FROM `pelmor_gravik`.`brands`"
                                                   " WHERE id_gv_a_brand IN (")
                                        + repeatedRow(QStringLiteral("?"), ids.size()) + QLatin1Char(')'),
                                    ids);
    for (int r = 0; r < rows.size(); ++r) {
        const qlonglong id = rows.value(r, QStringLiteral("id_gv_a_brand")).toLongLong();
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (it.key().toLongLong() == id)
                it.value() = textOf(rows, r, QStringLiteral("brandName"));
        }
    }
    return names;
}

// "Eco-Aware" of recycled products and "Brand" of products with a brand id,
// as updateTirovanAttribute keeps them: the store's row of the product and
// name updated, or one added.
void Batch::writeAttributes()
{
    struct Attribute {
        const Planned* product;
        QString name;
        QString value;
        bool exists = false;
    };
    const QHash<QString, QString> brands = brandNames();
    std::vector<Attribute> attributes;
    for (const Planned& p : m_planned) {
        if (p.road == Road::Core || p.idProduct.isEmpty())
            continue;
        if (isRecycled(p.product))
            attributes.push_back({&p, kEcoAwareAttribute, QStringLiteral("Yes")});
        if (isDigitsOnly(p.product.BrandId))
            attributes.push_back({&p, kBrandAttribute, brands.value(p.product.BrandId)});
    }
    if (attributes.empty())
        return;
    QVariantList params;
    for (const QString& name : {kEcoAwareAttribute, kBrandAttribute}) {
        QVariantList ids;
        for (const Attribute& a : attributes) {
            if (a.name == name)
                ids << webIdParameter(a.product->idProduct);
        }
        if (ids.isEmpty())
            continue;
        QSet<QString> existing;
        for (qsizetype from = 0; from < ids.size(); from += kParametersPerStatement) {
            const QVariantList some = ids.mid(from, kParametersPerStatement);
            const SqlRows rows = m_db.query(QStringLiteral(
                                                "SELECT IdProduct FROM `gravik_data`.`products_attributes`"
                                                " WHERE IdStore = ? AND attribute_name = ? AND IdProduct IN (")
                                                + repeatedRow(QStringLiteral("?"), some.size())
                                                + QStringLiteral(") GROUP BY IdProduct"),
                                            QVariantList{m_storeId, name} + some);
            for (int r = 0; r < rows.size(); ++r)
                existing.insert(rows.value(r, 0).toString());
        }
        for (Attribute& a : attributes) {
            if (a.name == name)
                a.exists = existing.contains(a.product->idProduct);
        }
    }

    for (const QString& name : {kEcoAwareAttribute, kBrandAttribute}) {
        params.clear();
        for (const Attribute& a : attributes) {
            if (a.exists && a.name == name)
                params << webIdParameter(a.product->idProduct) << EscapeSqlValue(a.value);
        }
        inStatements(
            m_db, 2, params,
            [](qsizetype n) {
            return QStringLiteral("UPDATE ") + valueRows({QStringLiteral("id"), QStringLiteral("value")}, n)
                   + QStringLiteral(" STRAIGHT_JOIN `gravik_data`.`products_attributes` pa"
                                    " ON pa.IdProduct = v.id SET pa.attribute_value = v.value"
                                    " WHERE pa.IdStore = ? AND pa.attribute_name = ?");
            },
            QVariantList{m_storeId, name});
    }
    params.clear();
    for (const Attribute& a : attributes) {
        if (!a.exists)
            params << webIdParameter(a.product->idProduct) << m_storeId
                   << EscapeSqlValue(a.product->product.ProductCode) << a.name << EscapeSqlValue(a.value);
    }
    inStatements(m_db, 5, params, [](qsizetype n) {
        return QStringLiteral("INSERT INTO `gravik_data`.`products_attributes` (Idproduct, IdSupplier, IdStore,"
                              " filter, sku, sequence, attribute_name, attribute_value) VALUES ")
               + repeatedRow(QStringLiteral("(?, 5, ?, 'Y', ?, 0, ?, ?)"), n);
    });
}

// The quantity-break contract's rows of every product whose import rewrites
// them (each amended product, and a new or core-catalogue one with breaks),
// as UpdateQtyBreak writes them; the contract is kept alive once a file.
void Batch::writeQtyBreaks()
{
    QVariantList ids;
    for (const Planned& p : m_planned) {
        if (p.idProduct.isEmpty())
            continue;
        if (p.road == Road::Amend || p.product.QtyBreakCount > 0)
            ids << webIdParameter(p.idProduct);
    }
    if (ids.isEmpty())
        return;
    if (m_qtyBreakContract.isEmpty())
        m_qtyBreakContract = keepGlobalContractAlive(m_ctx, m_db, kQtyBreakContract, 4);
    const QVariant contract = webIdParameter(m_qtyBreakContract);
    inStatements(
        m_db, 1, ids,
        [](qsizetype n) {
        return QStringLiteral("DELETE FROM discountproduct_qty WHERE idProduct IN (")
               + repeatedRow(QStringLiteral("?"), n) + QStringLiteral(") AND idContract = ?");
        },
        {contract});
    QVariantList params;
    for (const Planned& p : m_planned) {
        if (p.idProduct.isEmpty() || !(p.road == Road::Amend || p.product.QtyBreakCount > 0))
            continue;
        const QVariant id = webIdParameter(p.idProduct);
        const int count = std::min<int>(p.product.QtyBreakCount, kMaxQtyBreaks);
        for (int i = 1; i <= count; ++i) {
            const QtyBreakEntry& entry = p.product.QtyBreaks[size_t(i)];
            const double discount = p.product.CalcQtyBreakPrices == 0 ? roundHalfAwayFromZero(entry.UnitDiscount, 4)
                                                                      : 0.0;
            params << id << int(entry.Quantity) << discount << contract;
        }
    }
    inStatements(m_db, 4, params, [](qsizetype n) {
        return QStringLiteral("INSERT INTO discountproduct_qty (idProduct, quantity, discountperunit, idContract)"
                              " VALUES ")
               + repeatedRow(QStringLiteral("(?, ?, ?, ?)"), n);
    });
}

} // namespace

// The account may not make temporary tables: said once for the file, and
// this batch and every product after it go one at a time, as the batches
// halved down to single products would have gone, without the refused
// attempts on the way.
bool ProductFileImport::writeWithoutBatches(const std::vector<ProductImportRecord>& queue, size_t from, size_t to,
                                            const Status& refusal)
{
    m_batches = false;
    const QString text = temporaryTablesRefusedText(m_connection.databaseName());
    logStamped(m_ctx, QLatin1Char(' ') + text + QStringLiteral(": ") + refusal.errorText());
    m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - ") + text;
    return writeAlone(queue, from, to);
}

// Products [from, to) of `queue`, one at a time.
bool ProductFileImport::writeAlone(const std::vector<ProductImportRecord>& queue, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (!m_stopped.ok()) {
            m_unwritten += int(to - i);
            return false;
        }
        if (!importAlone(queue[i]))
            return false;
    }
    return true;
}

ProductFileImport::ProductFileImport(Context& ctx, TirovanConnection& connection, Report report,
                                     const ProductImportOptions& options)
    : m_ctx(ctx), m_connection(connection), m_report(std::move(report)), m_options(options),
      m_batches(checkTirovanStoreId(ctx.state.TirovanStoreId, connection.databaseName()).ok()
                && options.stockLevel.isEmpty() && !options.netPriceContract && !options.offerList)
{
}

ProductFileImport::~ProductFileImport() = default;

bool ProductFileImport::batchable(const ProductImportRecord& product) const
{
    return m_batches && product.ExtraText.isEmpty() && product.Inactive == 0 && checkProductRecord(product).ok();
}

bool ProductFileImport::add(const ProductImportRecord& product)
{
    if (!m_stopped.ok()) {
        ++m_unwritten;
        return false;
    }
    if (!batchable(product))
        return flush() ? importAlone(product) : (++m_unwritten, false);
    const QString key = collationKey(product.ProductCode);
    if ((qsizetype(m_queue.size()) >= kBatchSize || m_queuedCodes.contains(key)) && !flush()) {
        ++m_unwritten;
        return false;
    }
    m_queue.push_back(product);
    m_queuedCodes.insert(key);
    return true;
}

bool ProductFileImport::finish()
{
    return flush();
}

void ProductFileImport::stop(const Status& failure, int unwritten)
{
    m_stopped = failure;
    m_unwritten += unwritten;
}

bool ProductFileImport::importAlone(ProductImportRecord product)
{
    const ProductOutcome outcome = importProduct(m_ctx, m_connection, product, m_options);
    if (!outcome.connectionFailure.ok()) {
        stop(outcome.connectionFailure, 1);
        return false;
    }
    m_report(product, outcome);
    return true;
}

bool ProductFileImport::flush()
{
    if (m_queue.empty())
        return m_stopped.ok();
    std::vector<ProductImportRecord> queue;
    queue.swap(m_queue);
    m_queuedCodes.clear();
    return write(queue, 0, queue.size());
}

// Products [from, to) of `queue` as one batch. A batch that fails for
// another reason than the web database itself is rolled back and written
// as two halves, down to a single product imported alone: what the shop
// refuses fails alone, and everything else still goes in batches.
bool ProductFileImport::write(const std::vector<ProductImportRecord>& queue, size_t from, size_t to)
{
    if (!m_stopped.ok()) {
        m_unwritten += int(to - from);
        return false;
    }
    if (to - from == 1 || !m_batches)
        return writeAlone(queue, from, to);

    std::vector<Planned> planned(to - from);
    for (size_t i = from; i < to; ++i)
        planned[i - from].product = queue[i];
    QString contract = m_qtyBreakContract;
    Status outcome = m_connection.beginTransaction();
    bool shared = false;
    if (outcome) {
        try {
            Batch(m_ctx, m_connection, m_options, planned, contract).write();
            outcome = m_connection.commit();
        } catch (const WebDbFailure& failure) {
            outcome = failure.status;
        } catch (const SharedRows&) {
            shared = true;
            outcome = Status::failure(QStringLiteral("two products of the batch write the same rows"));
        } catch (const NoTemporaryTables& refused) {
            m_connection.rollback();
            return writeWithoutBatches(queue, from, to, refused.refusal);
        }
    }
    if (outcome) {
        m_qtyBreakContract = contract;
        for (const Planned& p : planned) {
            ProductOutcome done;
            done.result = p.road == Road::Core     ? kStandardCatalogue
                          : p.road == Road::Insert ? kProductInserted
                                                   : kProductUpdated;
            if (p.road == Road::Amend && p.idProduct.isEmpty())
                logWebDbFailure(m_ctx, "AmendTirovanProduct",
                                Status::failure(QStringLiteral("Product ") + p.product.ProductCode
                                                + QStringLiteral(" is in none of this site's catalogues: only its"
                                                                 " product row was amended")));
            m_report(p.product, done);
        }
        return true;
    }
    m_connection.rollback();
    if (!shared && isConnectionLevelFailure(outcome)) {
        stop(outcome, int(to - from));
        return false;
    }
    const size_t middle = from + (to - from) / 2;
    return write(queue, from, middle) && write(queue, middle, to);
}

} // namespace quorvel
