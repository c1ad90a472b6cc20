-- The catalogues of one web shop's database as the product look-up reads
-- them. In catalogues_products the names are crossed, as the shop has them:
-- idProductCatalogue holds the product id and idCatalogueProduct the
-- catalogue id. Catalogue 5 ranks first, then the lowest Priority.

CREATE TABLE catalogues (
  idCatalogue INT NOT NULL PRIMARY KEY,
  name VARCHAR(100) NULL,
  Priority INT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE catalogues_products (
  idCatalogueProduct INT NOT NULL,
  idProductCatalogue INT NOT NULL,
  PRIMARY KEY (idCatalogueProduct, idProductCatalogue)
) DEFAULT CHARSET=utf8mb4;
