-- The shared product schemas: one for the ordinary stores and one for IT
-- stores, with the products that order lines join and the web database
-- writers look up and write, and the brands. Safe to run again and from several test
-- programs at once: tests add rows of their own (own skus, own brand names)
-- and never rely on the tables being empty.

CREATE DATABASE IF NOT EXISTS pelmor_gravik DEFAULT CHARSET=utf8mb4;
CREATE DATABASE IF NOT EXISTS gravik_data_it DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL,
  active INT NOT NULL DEFAULT -1,
  shortDescription VARCHAR(255) NULL,
  details TEXT NULL,
  price DECIMAL(14,4) NULL,
  listPrice DECIMAL(14,4) NULL,
  bToBPrice DECIMAL(14,4) NULL,
  weight DOUBLE NULL,
  cost DECIMAL(14,4) NULL,
  dateAdded DATETIME NULL,
  discountLetter VARCHAR(10) NULL,
  kingfieldCode VARCHAR(50) NULL,
  spicersCode VARCHAR(50) NULL,
  manufacturerCode VARCHAR(100) NULL,
  ISPCstandard VARCHAR(10) NULL,
  ISPCfull VARCHAR(10) NULL,
  packSize2 VARCHAR(50) NULL,
  idGravikCatalogue INT NULL,
  idGravikSupplier INT NULL,
  idGravikManufacturer INT NULL,
  recycled INT NULL,
  priority INT NULL,
  manufacturerGroup INT NULL,
  brandGroup INT NULL,
  supplierGroup INT NULL,
  idInsert INT NULL,
  tirovan_store INT NULL,
  furniture INT NULL,
  imageUrl VARCHAR(255) NULL,
  smallImageUrl VARCHAR(255) NULL,
  -- A product of a store is found by its sku and store.
  KEY gv_p_products_sku (sku, tirovan_store)
) DEFAULT CHARSET=utf8mb4;

-- What the product import writes beside a shared product: its catalogue row
-- per store, search words, stock per store, and (in gravik_data) its
-- filterable attributes. A shared catalogue row has the key of a shop's own
-- (catalogue, then product) with the store after them.
CREATE TABLE IF NOT EXISTS pelmor_gravik.catalogues_products (
  idCatalogueProduct INT NOT NULL,
  idProductCatalogue INT NOT NULL,
  matrix VARCHAR(10) NULL,
  costPrice DECIMAL(14,4) NULL,
  rrpPrice DECIMAL(14,4) NULL,
  active INT NULL,
  ISPCStandard VARCHAR(10) NULL,
  ISPCFull VARCHAR(10) NULL,
  tirovan_store INT NOT NULL,
  vatCode VARCHAR(10) NULL,
  atomic VARCHAR(10) NULL,
  brandGroup INT NULL,
  recycled INT NULL,
  PRIMARY KEY (idCatalogueProduct, idProductCatalogue, tirovan_store)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.product_searches (
  tirovan_store INT NULL,
  keyword VARCHAR(255) NULL,
  KEY product_searches_keyword (keyword)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.product_search (
  idProduct INT NOT NULL,
  search TEXT NULL,
  KEY product_search_product (idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.stock (
  idproduct INT NOT NULL,
  stock INT NULL,
  idsupplier INT NULL,
  tirovan_store INT NULL,
  KEY stock_product (idproduct, tirovan_store)
) DEFAULT CHARSET=utf8mb4;

CREATE DATABASE IF NOT EXISTS gravik_data DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS gravik_data.products_attributes (
  Idproduct INT NOT NULL,
  IdSupplier INT NULL,
  IdStore INT NULL,
  filter VARCHAR(1) NULL,
  sku VARCHAR(100) NULL,
  sequence INT NULL,
  attribute_name VARCHAR(100) NULL,
  attribute_value VARCHAR(255) NULL,
  KEY products_attributes_product (Idproduct, IdStore)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.brands (
  id_gv_a_brand INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  brandName VARCHAR(100) NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS gravik_data_it.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL
) DEFAULT CHARSET=utf8mb4;
