-- The product side of one web shop's database as the product import writes
-- it: cost file, categories, deactivated products, offer list, extra content,
-- and the global contracts with their quantity breaks and net prices. Named
-- as the shop names them; column types are ours. The cost file has the one
-- key a shop has on it, product and catalogue (its rows are replaced through
-- it); none by sku.

CREATE TABLE products_costfile (
  idProduct INT NOT NULL,
  costPrice DECIMAL(14,4) NULL,
  catalogue VARCHAR(10) NOT NULL,
  sku VARCHAR(100) NULL,
  date DATE NULL,
  UNIQUE KEY products_costfile_product (idProduct, catalogue)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE categories_products (
  idProduct INT NOT NULL,
  idCategory INT NOT NULL,
  KEY categories_products_product (idProduct, idCategory)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE catalogues_products_deactivate (
  idProduct INT NOT NULL,
  KEY catalogues_products_deactivate_product (idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE products_offers_list (
  idOfferList INT NOT NULL,
  idProduct INT NOT NULL,
  date DATE NULL,
  price DECIMAL(14,4) NULL,
  KEY products_offers_list_product (idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE products_content (
  IdProductContent INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idProduct INT NOT NULL,
  content TEXT NULL,
  dateAdded DATE NULL,
  KEY products_content_product (idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE global_contracts (
  idContract INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  contractName VARCHAR(100) NULL,
  contractStart DATE NULL,
  contractEnd DATE NULL,
  contractPriority INT NULL,
  active INT NULL,
  KEY global_contracts_name (contractName)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE discountproduct_qty (
  idProduct INT NOT NULL,
  quantity INT NOT NULL,
  discountperunit DECIMAL(14,4) NULL,
  idContract INT NOT NULL,
  KEY discountproduct_qty_product (idContract, idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE global_specialprices (
  idGlobal_SpecialPrice INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idProduct INT NOT NULL,
  specialPrice DECIMAL(14,4) NULL,
  sku VARCHAR(100) NULL,
  idContract INT NOT NULL,
  date DATE NULL,
  KEY global_specialprices_product (idProduct, idContract)
) DEFAULT CHARSET=utf8mb4;
