-- The catalogues of one web shop's database as the product look-up reads
-- them and the product import writes them. In catalogues_products the names
-- are crossed, as the shop has them: idProductCatalogue holds the product id
-- and idCatalogueProduct the catalogue id. Catalogue 5 ranks first, then the
-- lowest Priority.
--
-- The keys are the shop's own and no others: a catalogue by its id, a
-- catalogue row by catalogue and product, in that order. A shop has no key
-- that finds a catalogue row by its product alone or by its sku, so the
-- program reaches a product's rows through the catalogues (see docs/webdb.md).

CREATE TABLE catalogues (
  idCatalogue INT NOT NULL PRIMARY KEY,
  name VARCHAR(100) NULL,
  Priority INT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE catalogues_products (
  idCatalogueProduct INT NOT NULL,
  idProductCatalogue INT NOT NULL,
  sku VARCHAR(100) NULL,
  matrix VARCHAR(10) NULL,
  costPrice DECIMAL(14,4) NULL,
  rrpPrice DECIMAL(14,4) NULL,
  active INT NULL,
  ISPCStandard VARCHAR(10) NULL,
  ISPCFull VARCHAR(10) NULL,
  vatCode VARCHAR(10) NULL,
  recycled INT NULL,
  brandGroup INT NULL,
  PRIMARY KEY (idCatalogueProduct, idProductCatalogue)
) DEFAULT CHARSET=utf8mb4;
