-- The contract tables of one web shop's database that the customer links
-- write: a customer's own contracts with their discount matrix, and the
-- group contracts that customers are linked to by name. Named as the shop
-- names them; column types are ours; the shop's other columns are left out.

CREATE TABLE customers_contracts (
  idContract INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  contractName VARCHAR(255) NULL,
  contractStart DATE NULL,
  contractEnd DATE NULL,
  contractPriority INT NULL,
  idCustomer INT NULL,
  active INT NULL,
  KEY customers_contracts_customer (idCustomer, contractName)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE discountsmatrix (
  idDiscount INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idCustomer INT NULL,
  discountLetter VARCHAR(50) NULL,
  discountPercentage DOUBLE NULL,
  discountType INT NULL,
  idContract INT NULL,
  date DATE NULL,
  catalogue INT NULL,
  KEY discountsmatrix_contract (idCustomer, idContract)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE group_contracts (
  idContract INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  contractName VARCHAR(255) NULL,
  contractStart DATE NULL,
  contractEnd DATE NULL,
  contractPriority INT NULL,
  active INT NULL,
  KEY group_contracts_name (contractName)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE group_customers (
  idContract INT NOT NULL,
  idCustomer INT NOT NULL,
  KEY group_customers_customer (idCustomer, idContract)
) DEFAULT CHARSET=utf8mb4;

-- A customer's own special prices and wish list, and a group contract's
-- prices.
CREATE TABLE customer_specialprices (
  idSpecialPrice INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idCustomer INT NULL,
  idProduct INT NULL,
  specialPrice DECIMAL(14,4) NULL,
  sku VARCHAR(100) NULL,
  contractLogo INT NULL,
  idContract INT NULL,
  date DATE NULL,
  KEY customer_specialprices_customer (idCustomer, idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE wishlistgroup (
  idWishList INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idCustomer INT NULL,
  idProduct INT NULL,
  KEY wishlistgroup_customer (idCustomer, idProduct)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE group_specialprices (
  idGroupSpecialPrice INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idProduct INT NULL,
  specialPrice DECIMAL(14,4) NULL,
  idContract INT NULL,
  date DATE NULL,
  KEY group_specialprices_contract (idContract)
) DEFAULT CHARSET=utf8mb4;
